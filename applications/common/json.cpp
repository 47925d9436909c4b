/*
 * Turns JSON text into a tree of QVariants and such a tree back into text. Json::parse runs a
 * table-driven shift-reduce parser, which pulls one token at a time from JsonLexer and builds
 * values bottom-up on a value stack kept in step with its state stack. Objects become a
 * QVariantMap, or a JsonMembers once a key repeats, so that Json::stringify can write every member
 * again. Bytes that are not valid UTF-8 travel as lone low surrogates, which ties parseString to
 * Json::escape: a change to one needs the matching change in the other.
 */
#include "json.h"

#include <QMap>
#include <QStringList>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- members

void JsonMembers::insert(const QString& key, const QVariant& value) {
    // The upper bound is the first member with a greater key, so a repeated key lands after its
    // equals: a second "a" added to a, b goes between them. The binary searches below depend on
    // this order.
    const auto at = std::upper_bound(m_members.begin(), m_members.end(), key,
                                     [](const QString& k, const Member& m) { return k < m.first; });
    m_members.insert(at, Member(key, value));
}

bool JsonMembers::contains(const QString& key) const {
    // Only keys are compared, so the invalid value in the probe member plays no part.
    return std::binary_search(m_members.begin(), m_members.end(), Member(key, QVariant()),
                              [](const Member& a, const Member& b) { return a.first < b.first; });
}

QVariant JsonMembers::value(const QString& key) const {
    const auto at = std::upper_bound(m_members.begin(), m_members.end(), key,
                                     [](const QString& k, const Member& m) { return k < m.first; });
    // The member before the upper bound has the greatest key not above the wanted one, so it still
    // has to be compared: a search for "b" among a, c stops at c and finds a before it. An absent
    // key gives an invalid QVariant, as a stored null does; contains tells the two apart.
    if (at == m_members.begin() || (at - 1)->first != key) return QVariant();
    return (at - 1)->second;
}

QVariantMap JsonMembers::toMap() const {
    QVariantMap map;
    // QMap::insert replaces an existing entry, so walking in order leaves the last of equal keys,
    // the same one that value returns.
    for (const Member& m : m_members) map.insert(m.first, m.second);
    return map;
}

namespace {
// Lets QVariant::toMap and canConvert see a JsonMembers as a map.
void registerMembers() {
    // The static initialiser runs once, however often Json::parse calls this, so the converter is
    // registered a single time.
    static const bool done = QMetaType::registerConverter<JsonMembers, QVariantMap>(&JsonMembers::toMap);
    (void)done;
}

// Rule 3: the members so far united with one more; a repeated key turns
// the map into a member list.
QVariant unite(QVariant& members, const QVariant& member) {
    // Rule 5 builds each member as a map with exactly one entry. The key reference taken below
    // points into this local map, so the map has to outlive it.
    const QVariantMap one = member.toMap();
    if (one.isEmpty()) return std::move(members);
    const QString& key = one.firstKey();
    if (members.typeId() == QMetaType::QVariantMap) {
        QVariantMap map = members.toMap();
        members = QVariant();  // the map is ours alone: no copy on insert
        if (!map.contains(key)) {
            map.insert(key, one.first());
            return QVariant(std::move(map));
        }
        JsonMembers list;
        // The first repeat moves all members over: {"a":1,"b":2} united with "a":3 becomes a:1,
        // a:3, b:2. From then on the object stays a JsonMembers.
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) list.insert(it.key(), it.value());
        list.insert(key, one.first());
        return QVariant::fromValue(std::move(list));
    }
    JsonMembers list = members.value<JsonMembers>();
    members = QVariant();
    list.insert(key, one.first());
    return QVariant::fromValue(std::move(list));
}
}  // namespace

// ---------------------------------------------------------------- grammar

const char* const JsonGrammar::spell[] = {
    "end of file", "string", "number", "{", "}", "[", "]", ":", ",",
    "false", "true", "null", "error", nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, "$accept"};

// Reducing by rule r replaces the top rhs[r] symbols with the symbol lhs[r]. Numbers below 13 are
// tokens, the rest nonterminals: rule 3 turns three symbols (members, comma, member) into one 16.
// The case labels in JsonParser::parse are indexes into these two arrays, so the order must not
// change.
const short JsonGrammar::lhs[] = {13, 15, 16, 16, 16, 17, 14, 14, 14,
                                  14, 14, 14, 14, 18, 19, 19, 19, 20};

const short JsonGrammar::rhs[] = {1, 3, 1, 3, 0, 3, 1, 1, 1, 1, 1, 1, 1, 3, 1, 3, 0, 2};

// Holds the rule number plus one, so that 0 is free to mean a syntax error: state 8, entered after
// a number, holds 12 and reduces by rule 11.
const short JsonGrammar::action_default[] = {0, 11, 10, 0, 7, 5, 17, 9, 12,
                                             13, 8, 1, 18, 3, 0, 0, 0, 2,
                                             4, 0, 6, 15, 0, 0, 14, 16};

const short JsonGrammar::goto_default[] = {3, 11, 2, 14, 13, 1, 22};

// The first 26 entries are the states' offsets for tokens, the next 26 those for nonterminals. An
// offset of -13 makes the index negative for every token, which leaves the state with its default
// action alone.
const short JsonGrammar::action_index[] = {
    24, -13, -13, 0, -13, 12, 24, -13, -13, -13, -13, -13, -13,
    -13, -1, -6, 12, -13, -13, 7, -13, -13, -4, 24, -13, -13,

    -8, -8, -8, -8, -8, -8, -1, -8, -8, -8, -8, -8, -8,
    -8, -8, -8, -2, -8, -8, 0, -8, -8, -8, 6, -8, -8};

const short JsonGrammar::action_info[] = {
    12, 19, 24, 17, 23, 0, 0, 16, 9, 8, 5, 0, 6, 15, 0, 0, 4,
    10, 7, 0, 0, 0, 0, 0, 0, 9, 8, 5, 0, 6, 0, 0, 0, 4,
    10, 7, 0, 21, 20, 18, 0, 0, 0, 0, 25, 0, 0, 0, 0, 0};

// The rows of all states overlap in action_info. Each slot here names the symbol its entry belongs
// to, so a lookup can tell its own entry from that of another row.
const short JsonGrammar::action_check[] = {
    0, 7, 6, 4, 8, -1, -1, 8, 1, 2, 3, -1, 5, 1, -1, -1, 9,
    10, 11, -1, -1, -1, -1, -1, -1, 1, 2, 3, -1, 5, -1, -1, -1, 9,
    10, 11, -1, 1, 1, 4, -1, -1, -1, -1, 1, -1, -1, -1, -1, -1};

namespace {
// Bounds the index into both action_info and action_check, which must therefore keep the same
// length.
constexpr int kTableSize = int(sizeof(JsonGrammar::action_info) / sizeof(short));
}

// A positive result is the state to shift to, a negative one means reduce by rule -result - 1, and
// 0 is a syntax error. In state 0 a STRING gives index 24 + 1 = 25, where the check entry is 1, so
// the parser shifts to state 9.
int JsonGrammar::t_action(int state, int token) {
    if (state < 0 || state >= STATE_COUNT) return 0;
    const int i = action_index[state] + token;
    if (i < 0 || i >= kTableSize || action_check[i] != token) return -action_default[state];
    return action_info[i];
}

int JsonGrammar::nt_action(int state, int nt) {
    // goto_default has seven entries, one fewer than there are nonterminals: the last, $accept,
    // has no goto and is refused here.
    if (state < 0 || state >= STATE_COUNT || nt < 0 || nt >= NON_TERMINAL_COUNT - 1) return 0;
    const int i = action_index[state + GOTO_INDEX_OFFSET] + nt;
    // The goto entries start at slot 37 of the shared tables. After a colon (state 19, offset 0) a
    // value, nonterminal 1, finds its own entry at 38 and goes to state 20; in state 0 the index
    // is negative and the default, state 11, applies.
    if (i < 0 || i + GOTO_CHECK_OFFSET >= kTableSize || action_check[i + GOTO_CHECK_OFFSET] != nt)
        return goto_default[nt];
    return action_info[i + GOTO_INFO_OFFSET];
}

// ------------------------------------------------------------------ lexer

JsonLexer::JsonLexer(const QByteArray& input) : m_data(input) {
    m_keywords.insert("true", JsonGrammar::TRUE_TOKEN);
    m_keywords.insert("false", JsonGrammar::FALSE_TOKEN);
    m_keywords.insert("null", JsonGrammar::NULL_TOKEN);
}

// On entry m_pos is at the first unread byte. Clearing the symbol first means that punctuation and
// keywords carry a null value; the parser's rules supply false, true and null. At the end of the
// input each further call gives EOF_SYMBOL again.
int JsonLexer::lex() {
    m_symbol.clear();
    while (m_pos < m_data.size()) {
        const char c = m_data.at(m_pos);
        switch (c) {
        case ' ':
        case '\t':
        case '\r':
            ++m_pos;
            continue;
        case '\n':
            ++m_pos;
            ++m_line;
            continue;
        case '"':
            return parseString();
        case ',': ++m_pos; return JsonGrammar::COMMA;
        case ':': ++m_pos; return JsonGrammar::COLON;
        case '[': ++m_pos; return JsonGrammar::LBRACKET;
        case ']': ++m_pos; return JsonGrammar::RBRACKET;
        case '{': ++m_pos; return JsonGrammar::LBRACE;
        case '}': ++m_pos; return JsonGrammar::RBRACE;
        default:
            if (c == '+' || c == '-' || (c >= '0' && c <= '9')) return parseNumber();
            if (c >= 'a' && c <= 'z') return parseKeyword();
            // The position stays on the unknown character, so the error position points at it.
            return JsonGrammar::ERROR;
        }
    }
    return JsonGrammar::EOF_SYMBOL;
}

namespace {
int hexPair(char a, char b) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    const int hi = digit(a), lo = digit(b);
    return (hi < 0 || lo < 0) ? 0 : hi * 16 + lo;
}
// The length of the valid UTF-8 sequence that starts at pos (shortest form,
// no surrogates, at most U+10FFFF), or 0.
int utf8SequenceAt(const QByteArray& data, int pos) {
    const auto byte = [&](int i) { return static_cast<unsigned char>(data.at(i)); };
    const unsigned char lead = byte(pos);
    int length;
    // Only the second byte's range depends on the lead byte. After E0 a byte below A0 would be an
    // overlong form, after ED one above 9F a surrogate; F0 and F4 are narrowed likewise for
    // overlong forms and for values above U+10FFFF. Leads C0 and C1 could only start overlong
    // forms and are rejected outright.
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the data counts as invalid, which also keeps the reads
    // below in range.
    if (pos + length > data.size()) return 0;
    if (byte(pos + 1) < low || byte(pos + 1) > high) return 0;
    for (int i = 2; i < length; ++i)
        if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF) return 0;
    return length;
}

}  // namespace

// Starts on the opening quote, which the first ++m_pos skips, and ends just after the closing one.
// The symbol is set only there; input that ends inside the string gives ERROR.
int JsonLexer::parseString() {
    QString text;
    bool escaped = false;
    const int size = m_data.size();
    // UTF-8; a byte that starts no valid sequence is kept as the lone low
    // surrogate U+DC80..U+DCFF, which the writer turns back into that byte,
    // so that a name in another encoding survives a load and a save unchanged.
    const auto appendNonAscii = [&] {
        const int length = utf8SequenceAt(m_data, m_pos);
        if (length == 0) {
            // Byte E9 with no valid continuation becomes U+DCE9. Valid UTF-8 never decodes to a
            // lone surrogate, so the mark cannot be confused with decoded text.
            text += QChar(char16_t(0xDC00 | static_cast<unsigned char>(m_data.at(m_pos))));
        } else {
            text += QString::fromUtf8(m_data.constData() + m_pos, length);
            // Stops on the last byte of the sequence, because the loop's own ++m_pos takes the
            // final step.
            m_pos += length - 1;
        }
    };
    while (++m_pos < size) {
        const char c = m_data.at(m_pos);
        if (escaped) {
            escaped = false;
            switch (c) {
            case 'b': text += QChar(8); break;
            case 'f': text += QChar(12); break;
            case 'n': text += QChar(10); break;
            case 'r': text += QChar(13); break;
            case 't': text += QChar(9); break;
            case 'u':
                // The four digits must be followed by at least one more byte, room for the closing
                // quote; otherwise the u is kept as a plain letter.
                if (m_pos + 4 < size - 1) {
                    const int high = hexPair(m_data.at(m_pos + 1), m_data.at(m_pos + 2));
                    const int low = hexPair(m_data.at(m_pos + 3), m_data.at(m_pos + 4));
                    text += QChar(char16_t(high << 8 | low));
                    m_pos += 4;
                } else {
                    text += QLatin1Char('u');
                }
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x80)
                    text += QLatin1Char(c);
                else
                    appendNonAscii();
                break;
            }
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '"') {
            m_symbol = text;
            ++m_pos;
            return JsonGrammar::STRING;
        } else if (static_cast<unsigned char>(c) < 0x80) {
            text += QLatin1Char(c);
        } else {
            appendNonAscii();
        }
    }
    return JsonGrammar::ERROR;
}

// Takes the longest run of digits, signs, dots and exponent letters, then picks the narrowest type
// that holds it: 2147483647 is an int, 2147483648 a qlonglong, 9223372036854775808 a double. A dot
// or exponent makes it a double at once, so 1e3 is 1000.0.
int JsonLexer::parseNumber() {
    const int start = m_pos;
    bool real = false;
    while (m_pos < m_data.size()) {
        const char c = m_data.at(m_pos);
        if (c == '.' || c == 'e' || c == 'E')
            real = true;
        else if (!(c == '+' || c == '-' || (c >= '0' && c <= '9')))
            break;
        ++m_pos;
    }
    const QByteArray number = m_data.mid(start, m_pos - start);
    bool ok = false;
    if (!real) {
        const int i = number.toInt(&ok);
        if (ok) {
            m_symbol = i;
            return JsonGrammar::NUMBER;
        }
        const qlonglong l = number.toLongLong(&ok);
        if (ok) {
            m_symbol = l;
            return JsonGrammar::NUMBER;
        }
    }
    const double d = number.toDouble(&ok);
    // A run that no conversion accepts still counts as a NUMBER, with the value 0.0.
    m_symbol = ok ? d : 0.0;
    return JsonGrammar::NUMBER;
}

int JsonLexer::parseKeyword() {
    const int start = m_pos;
    while (m_pos < m_data.size() && m_data.at(m_pos) >= 'a' && m_data.at(m_pos) <= 'z') ++m_pos;
    // The whole run of small letters must match, so "truex" gives ERROR and not TRUE_TOKEN
    // followed by a rest.
    return m_keywords.value(m_data.mid(start, m_pos - start), JsonGrammar::ERROR);
}

// ----------------------------------------------------------------- parser

void JsonParser::reallocateStack() {
    // Both stacks always get the same size, since the one index m_tos serves both. Doubling keeps
    // the cost of growth low, and resize keeps the present entries.
    const int size = m_stateStack.isEmpty() ? 128 : m_stateStack.size() * 2;
    m_stateStack.resize(size);
    m_valueStack.resize(size);
}

void JsonParser::push() {
    if (++m_tos >= m_stateStack.size()) reallocateStack();
}

// Each round looks up an action for the top state and either shifts a token, reduces by a rule,
// accepts or stops with an error. For the text 7 it shifts to state 8, reduces by rule 11 to state
// 11, reduces by rule 0 (which sets m_result) to state 3, then reads the end of input and accepts.
bool JsonParser::parse(JsonLexer* lexer) {
    int token = -1;
    int depth = 0;
    bool tooDeep = false;

    reallocateStack();
    m_tos = 0;
    m_stateStack[++m_tos] = 0;

    if (lexer->inputTooLarge()) {
        m_errorLineNumber = 1;
        m_errorPos = 0;
        m_errorMessage = QStringLiteral("Input larger than %1 bytes").arg(std::numeric_limits<int>::max());
        return false;
    }

    for (;;) {
        const int state = m_stateStack[m_tos];
        // States that have only a default action are handled without reading ahead, so the lexer
        // is not moved on before its token is needed. The token stays -1, which the offset -13
        // turns into a negative index.
        if (token == -1 && action_index[state] != -TERMINAL_COUNT) token = lexer->lex();
        int act = t_action(state, token);
        if (act == ACCEPT_STATE) return true;
        if (act > 0) {
            // Depth counts brackets as they are shifted: 512 open ones pass and the next stops the
            // parse before it is pushed.
            if (token == LBRACE || token == LBRACKET) {
                if (++depth > kMaxDepth) {
                    tooDeep = true;
                    break;
                }
            } else if (token == RBRACE || token == RBRACKET) {
                --depth;
            }
            push();
            m_valueStack[m_tos] = lexer->symbol();
            m_stateStack[m_tos] = act;
            token = -1;
        } else if (act < 0) {
            const int r = -act - 1;
            // Pops the right-hand side and pushes one slot for the result, so sym(1) is both the
            // first symbol and the place of the result. sym(2) and sym(3) now lie above the top
            // but still hold their values, as popping clears nothing.
            m_tos -= rhs[r];
            act = m_stateStack[m_tos];
            push();  // an empty rule takes a slot above the old top
            switch (r) {
            case 0:
                // This rule runs before the end of input has been seen, so m_result may be set
                // even when the parse then fails on trailing text.
                m_result = sym(1);
                break;
            case 1:
            case 13:
                // Keeps what stands between the brackets: the members of an object or the values
                // of an array.
                sym(1) = sym(2);
                break;
            case 3:
                sym(1) = unite(sym(1), sym(3));
                break;
            case 4:
                sym(1) = QVariantMap();
                break;
            case 5: {
                QVariantMap member;
                member.insert(sym(1).toString(), sym(3));
                sym(1) = QVariant(std::move(member));
                break;
            }
            case 6:
                sym(1) = false;
                break;
            case 7:
                sym(1) = true;
                break;
            case 8:
                sym(1) = QVariant();
                break;
            case 14:
                sym(1) = QVariantList{sym(1)};
                break;
            case 15: {
                QVariantList values = sym(1).toList();
                // Dropping the stack's reference first leaves the list unshared, so append does
                // not copy it. Otherwise each further element would cost a copy of the whole
                // array.
                sym(1) = QVariant();
                values.append(sym(3));
                sym(1) = QVariant(std::move(values));
                break;
            }
            case 16:
                sym(1) = QVariantList();
                break;
            default:
                break;
            }
            // The goto starts from the state uncovered by the pop, saved in act, not from the
            // state that was reduced.
            m_stateStack[m_tos] = nt_action(act, lhs[r] - TERMINAL_COUNT);
        } else {
            break;
        }
    }

    m_errorLineNumber = lexer->lineNumber();
    m_errorPos = lexer->pos();
    m_errorMessage.clear();
    if (tooDeep) {
        m_errorMessage = QStringLiteral("Nesting deeper than %1 levels").arg(kMaxDepth);
        return false;
    }
    const int state = m_stateStack[m_tos];
    int expected[3];
    int count = 0;
    // Only shifts (and the accept) are positive, so this counts the tokens that could follow. {"a"
    // 1} gives "Expected ':'". With three or more candidates, as where a value may start, the
    // message stays empty and only the position is reported.
    for (int t = 0; t < TERMINAL_COUNT; ++t) {
        if (t_action(state, t) > 0) {
            if (count < 3) expected[count] = t;
            ++count;
        }
    }
    if (count == 1 || count == 2) {
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << QLatin1Char('\'') + QLatin1String(spell[expected[i]]) + QLatin1Char('\'');
        m_errorMessage = QStringLiteral("Expected ") + names.join(QStringLiteral(", "));
    }
    return false;
}

QString JsonParser::errorMessage() const {
    // The position is a byte offset from the start of the input, not a column, and usually lies
    // just past the token that did not fit.
    return QStringLiteral("%1 at line %2 pos %3").arg(m_errorMessage).arg(m_errorLineNumber).arg(m_errorPos);
}

// ------------------------------------------------------------------- Json

QVariant Json::parse(const QByteArray& input, QString* errorText) {
    registerMembers();
    JsonLexer lexer(input);
    JsonParser parser;
    // errorText is left untouched on success, so it should be empty beforehand if it is used as
    // the sign of failure. The returned value is no such sign: "1 2" sets the error text and yet
    // returns 1, while an error inside the first value returns an invalid QVariant, just as the
    // text null does.
    if (!parser.parse(&lexer) && errorText) *errorText = parser.errorMessage();
    return parser.result();
}

QByteArray Json::stringify(const QVariant& value, QString* errorText) {
    QByteArray out;
    if (write(value, out, 0)) return out;
    if (errorText) *errorText = QStringLiteral("Nesting deeper than %1 levels").arg(JsonParser::kMaxDepth);
    // Text written before the limit was hit is dropped, so a caller never receives half a
    // document.
    return QByteArray();
}

QByteArray Json::escape(const QVariant& text) {
    const QString s = text.typeId() == QMetaType::QByteArray ? QString::fromLatin1(text.toByteArray())
                                                             : text.toString();
    QByteArray out;
    out.reserve(s.size());
    const auto keptByte = [&](qsizetype i) {
        const char16_t c = s.at(i).unicode();
        // A low surrogate after a high one is half of a real character and no kept byte: U+1F480
        // is D83D DC80.
        return c >= 0xDC80 && c <= 0xDCFF && (i == 0 || !s.at(i - 1).isHighSurrogate());
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Bytes the reader found in no valid UTF-8 sequence go back as they
        // came, unless together they would now read as one (then, as any
        // other character, as \u escapes).
        if (keptByte(i)) {
            qsizetype end = i;
            QByteArray bytes;
            while (end < s.size() && keptByte(end)) bytes += char(s.at(end++).unicode() & 0xFF);
            bool raw = true;
            for (int k = 0; k < bytes.size() && raw; ++k) raw = utf8SequenceAt(bytes, k) == 0;
            if (raw) {
                out += bytes;
            } else {
                static const char hex[] = "0123456789abcdef";
                for (const char b : bytes) {
                    const char u[] = {'\\', 'u', 'd', 'c', hex[(b >> 4) & 15], hex[b & 15]};
                    out.append(u, 6);
                }
            }
            // The loop's ++i then moves on to the first character after the run.
            i = end - 1;
            continue;
        }
        const char16_t c = s.at(i).unicode();
        switch (c) {
        case 8: out += "\\b"; break;
        case 12: out += "\\f"; break;
        case 10: out += "\\n"; break;
        case 13: out += "\\r"; break;
        case 9: out += "\\t"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (c < 128) {
                out += char(c);
            } else {
                static const char hex[] = "0123456789abcdef";
                const char u[] = {'\\', 'u', hex[(c >> 12) & 15], hex[(c >> 8) & 15],
                                  hex[(c >> 4) & 15], hex[c & 15]};
                out.append(u, 6);
            }
            break;
        }
    }
    return out;
}

// On false, out holds a partly written member; stringify discards it. The caller passes the depth
// of the value, already one deeper than the object.
bool Json::writeMember(const QString& key, const QVariant& value, QByteArray& out, int depth) {
    out += '"';
    out += escape(key);
    out += "\":";
    return write(value, out, depth);
}

bool Json::write(const QVariant& value, QByteArray& out, int depth) {
    const int type = value.typeId();
    // Trees built in code can be deeper than the reader allows: such a tree
    // is refused whole (and the walk stays shallow).
    const bool container = type == QMetaType::QVariantList || type == QMetaType::QStringList ||
                           type == QMetaType::QVariantMap || type == QMetaType::QVariantHash ||
                           type == qMetaTypeId<JsonMembers>();
    // The outermost container has depth 0, so depths 0 to 511 are written: 512 levels, exactly
    // what the parser accepts. Scalars are not counted.
    if (container && depth >= JsonParser::kMaxDepth) return false;
    switch (type) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        out += '[';
        bool first = true;
        for (const QVariant& v : value.toList()) {
            if (!first) out += ',';
            first = false;
            if (!write(v, out, depth + 1)) return false;
        }
        out += ']';
        return true;
    }
    case QMetaType::QVariantMap: {
        out += '{';
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (it != map.constBegin()) out += ',';
            if (!writeMember(it.key(), it.value(), out, depth + 1)) return false;
        }
        out += '}';
        return true;
    }
    case QMetaType::QVariantHash: {
        out += '{';
        // A QHash has no fixed order, so the order of members may differ between runs; a
        // QVariantMap is written sorted by key.
        const QVariantHash hash = value.toHash();
        bool first = true;
        for (auto it = hash.constBegin(); it != hash.constEnd(); ++it) {
            if (!first) out += ',';
            first = false;
            if (!writeMember(it.key(), it.value(), out, depth + 1)) return false;
        }
        out += '}';
        return true;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        out += '"';
        out += escape(value);
        out += '"';
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // nan and inf are no JSON; a file holding them could not be read back.
        if (!std::isfinite(d))
            out += "null";
        else
            out += QByteArray::number(d, 'g', 15);
        return true;
    }
    case QMetaType::Bool:
        out += value.toBool() ? "true" : "false";
        return true;
    case QMetaType::UnknownType:
        out += "null";
        return true;
    case QMetaType::ULongLong:
        // Values above the qlonglong range are written in full, but the reader gives them back as
        // doubles.
        out += QByteArray::number(value.toULongLong());
        return true;
    case QMetaType::LongLong:
    case QMetaType::Int:
        out += QByteArray::number(value.toLongLong());
        return true;
    case QMetaType::UInt:
        out += QByteArray::number(value.toUInt());
        return true;
    // QChar also converts to an integer, so without its own case the fallback below would write
    // 'A' as 65.
    case QMetaType::QChar:
        out += '"';
        out += escape(QString(value.toChar()));
        out += '"';
        return true;
    default:
        break;
    }
    // The id of JsonMembers is assigned at run time and cannot be a case label.
    if (type == qMetaTypeId<JsonMembers>()) {
        out += '{';
        bool first = true;
        const JsonMembers members = value.value<JsonMembers>();
        for (const JsonMembers::Member& m : members.members()) {
            if (!first) out += ',';
            first = false;
            if (!writeMember(m.first, m.second, out, depth + 1)) return false;
        }
        out += '}';
        return true;
    }
    // Integers are tried before text because small integer types convert to both and should stay
    // unquoted.
    if (value.canConvert<qlonglong>()) {
        out += QByteArray::number(value.toLongLong());
    } else if (value.canConvert<QString>()) {
        // Dates, URLs and the like go as their text form.
        out += '"';
        out += escape(value.toString());
        out += '"';
    }
    return true;
}
