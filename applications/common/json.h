// JSON text to and from Qt variant trees.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include <limits>

// An object whose text repeats a key: every member, ordered by key, members
// that share a key in the order of the text. Look-ups and the conversion to
// QVariantMap see the last of them. Objects without a repeated key read as
// plain QVariantMap.
class JsonMembers {
public:
    using Member = QPair<QString, QVariant>;

    // Adds a member after every member with a key not above its own.
    void insert(const QString& key, const QVariant& value);
    bool contains(const QString& key) const;
    QVariant value(const QString& key) const;
    const QList<Member>& members() const { return m_members; }
    int size() const { return int(m_members.size()); }
    QVariantMap toMap() const;

    bool operator==(const JsonMembers& other) const { return m_members == other.m_members; }

private:
    QList<Member> m_members;
};
Q_DECLARE_METATYPE(JsonMembers)

class JsonGrammar {
public:
    enum Token {
        EOF_SYMBOL = 0,
        STRING = 1,
        NUMBER = 2,
        LBRACE = 3,
        RBRACE = 4,
        LBRACKET = 5,
        RBRACKET = 6,
        COLON = 7,
        COMMA = 8,
        FALSE_TOKEN = 9,
        TRUE_TOKEN = 10,
        NULL_TOKEN = 11,
        ERROR = 12,

        ACCEPT_STATE = 12,
        RULE_COUNT = 18,
        STATE_COUNT = 26,
        TERMINAL_COUNT = 13,
        NON_TERMINAL_COUNT = 8,

        GOTO_INDEX_OFFSET = 26,
        GOTO_INFO_OFFSET = 37,
        GOTO_CHECK_OFFSET = 37
    };

    static const char* const spell[];
    static const short lhs[];
    static const short rhs[];
    static const short action_default[];
    static const short goto_default[];
    static const short action_index[];
    static const short action_info[];
    static const short action_check[];

    static int t_action(int state, int token);
    static int nt_action(int state, int nt);
};

class JsonLexer {
public:
    explicit JsonLexer(const QByteArray& input);

    int lex();
    QVariant symbol() const { return m_symbol; }
    int lineNumber() const { return m_line; }
    int pos() const { return m_pos; }
    // Positions are ints: a longer input is refused before it is read.
    bool inputTooLarge() const { return m_data.size() > std::numeric_limits<int>::max(); }

private:
    int parseString();
    int parseNumber();
    int parseKeyword();

    QByteArray m_data;
    int m_line = 1;
    int m_pos = 0;
    QVariant m_symbol;
    QHash<QByteArray, int> m_keywords;
};

class JsonParser : protected JsonGrammar {
public:
    // Objects and arrays nested deeper than this are refused: the variant
    // tree and its writer are recursive.
    static constexpr int kMaxDepth = 512;

    JsonParser() = default;

    bool parse(JsonLexer* lexer);
    QString errorMessage() const;
    QVariant result() const { return m_result; }

private:
    void reallocateStack();
    void push();  // top + 1, growing the stacks when it reaches their end
    QVariant& sym(int n) { return m_valueStack[m_tos + n - 1]; }

    int m_tos = 0;
    QVector<int> m_stateStack;
    QVector<QVariant> m_valueStack;
    QString m_errorMessage;
    int m_errorLineNumber = 0;
    int m_errorPos = 0;
    QVariant m_result;
};

class Json {
public:
    static QVariant parse(const QByteArray& input, QString* errorText = nullptr);
    // A tree nested deeper than the reader accepts gives no text and, when
    // errorText is given, sets it.
    static QByteArray stringify(const QVariant& value, QString* errorText = nullptr);
    static QByteArray escape(const QVariant& text);

private:
    static bool write(const QVariant& value, QByteArray& out, int depth);
    static bool writeMember(const QString& key, const QVariant& value, QByteArray& out, int depth);
};
