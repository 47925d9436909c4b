// JSON text to and from Qt variant trees.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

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
    static QByteArray stringify(const QVariant& value);
    static QByteArray escape(const QVariant& text);

private:
    static void write(const QVariant& value, QByteArray& out, int depth);
};
