/*
 * Parses a search condition such as `@width > {10 mm} and not @fill.iscmyk` and tests subjects
 * against it. The text is decoded into characters, cut into tokens by `Lexer`, and built by
 * `Parser`'s recursive descent into a tree of immutable nodes, which `matches` then evaluates for
 * a subject and a document unit. Faults in the text end parsing with a HostError that gives the
 * character position. Evaluation is lenient instead: a value that is absent or does not fit an
 * operator becomes a missing value, and a comparison with a missing value is false.
 */
#include "drawing/query/query.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "drawing/colour/colour_models.h"
#include "host/error.h"
#include "platform/utf8.h"

namespace ovelin::drawing {

namespace {

// Lengths this close count as equal, so 10.0005 mm equals 10 mm and is not greater than it.
constexpr double kLengthTolerance = 0.001;  // Millimetres.
// A relative tolerance, scaled in `order` by the larger magnitude but by no less than 1: around
// 1000000 it allows a difference of 0.001.
constexpr double kNumberTolerance = 1e-9;

enum class Op {
    Or,
    And,
    Not,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Add,
    Subtract,
    Multiply,
    Divide,
    Negate
};

// Factor from a unit to millimetres. Units without a case of their own count as millimetres.
double millimetresPer(Unit unit) {
    switch (unit) {
    case Unit::Inch: return kMmPerInch;
    case Unit::Centimetre: return 10;
    case Unit::Point: return kMmPerPoint;
    default: return 1;
    }
}

// Folds ASCII letters only. The bytes of multi-byte UTF-8 characters lie outside A to Z, so
// non-ASCII names pass through unchanged.
std::string lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Reads the whole text as one number, apart from spaces around it. "12 mm", "1.2.3", an empty
// text, a leading plus and a value out of double's range all give none. The lexer uses it for
// digits and the evaluator for texts that meet a number or a length.
std::optional<double> numberIn(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

// One step of a parsed condition: a leaf is a property or a literal, told apart by whether `path`
// is empty; other nodes apply `op` to their children. Nodes are const once made, so evaluation can
// hand out references into them.
struct Query::Node {
    // Read only when `leaf` is false.
    Op op = Op::Or;
    bool leaf = false;
    std::string path;              // Of a property; empty for a literal.
    QueryValue value;              // Of a literal.
    std::optional<Colour> colour;  // What a text literal reads as when compared with a colour, if any.
    // A bare number that a length meets is in the document's unit.
    std::shared_ptr<const Node> left, right;
};

namespace {

using Node = Query::Node;
using NodePtr = std::shared_ptr<const Node>;

// One lexical unit. `number` holds the value of Number and Length tokens; for a Length with a unit
// it is already in millimetres, and without one it is the bare figure as typed.
struct Token {
    enum Kind { End, Property, Number, Text, Length, Word, Symbol } kind = End;
    std::string text;  // Property path, text, word (lower case) or symbol.
    double number = 0;
    bool hasUnit = false;
    size_t position = 0;  // 1-based, in characters.
};

// Ends parsing with an error. `what` continues the sentence that the position begins, so callers
// pass a phrase rather than a full sentence.
[[noreturn]] void fail(size_t position, const std::string& what) {
    throw HostError("查询条件第 " + std::to_string(position) + " 个字符处" + what);
}

// Works on code points rather than UTF-8 bytes, so that the reported positions count characters.
class Lexer {
public:
    explicit Lexer(std::u32string text) : text_(std::move(text)) {}

    // The list always ends with an End token, which lets the parser peek at the current token
    // without checking bounds.
    std::vector<Token> tokens() {
        std::vector<Token> tokens;
        for (;;) {
            skipSpace();
            // Taken before anything is consumed, so errors found later inside the token can still
            // point at its start.
            Token token{.position = at_ + 1};
            if (at_ >= text_.size()) {
                tokens.push_back(token);
                return tokens;
            }
            const char32_t c = text_[at_];
            if (c == U'@') {
                ++at_;
                token.kind = Token::Property;
                // Lower case makes paths case-insensitive for ASCII letters; subjects and
                // `colourProperty` are asked for the lowered form.
                token.text = lowered(
                    encodeUtf8(take([](char32_t d) { return isWordChar(d) || d == U'.' || d == U':'; })));
                if (token.text.empty()) fail(token.position, "的“@”后缺少属性名");
            } else if (c == U'\'' || c == U'"') {
                token.kind = Token::Text;
                token.text = quoted(c, token.position);
            } else if (c == U'{') {
                // A length in braces: an optional sign, a number and an optional unit. {2.5 cm}
                // becomes 25 with `hasUnit` set, while {2.5} stays 2.5 without it.
                ++at_;
                token.kind = Token::Length;
                skipSpace();
                token.number = signedNumber(token.position);
                skipSpace();
                const std::string unit = lowered(encodeUtf8(take(isWordChar)));
                static constexpr std::pair<std::string_view, double> units[] = {
                    {"mm", 1}, {"cm", 10}, {"in", kMmPerInch}, {"pt", kMmPerPoint}};
                if (!unit.empty()) {
                    const auto known = std::find_if(std::begin(units), std::end(units),
                                                    [&](const auto& u) { return u.first == unit; });
                    if (known == std::end(units)) fail(token.position, "的长度单位“" + unit + "”无法识别");
                    token.number *= known->second;
                    token.hasUnit = true;
                }
                skipSpace();
                if (at_ >= text_.size() || text_[at_] != U'}') fail(at_ + 1, "缺少“}”");
                ++at_;
            } else if ((c >= U'0' && c <= U'9') || c == U'.') {
                // Must be tested before the word branch, since digits are word characters too. A
                // unit typed outside braces, as in 5mm, therefore becomes a number followed by a
                // word, which the parser rejects.
                token.kind = Token::Number;
                token.number = unsignedNumber(token.position);
            } else if (isWordChar(c)) {
                token.kind = Token::Word;
                token.text = lowered(encodeUtf8(take(isWordChar)));
            } else {
                token.kind = Token::Symbol;
                static constexpr std::u32string_view pairs[] = {U"==", U"<>", U"!=", U"<=",
                                                                U">=", U"&&", U"||"};
                // Two-character symbols go first; otherwise "<=" would be cut into "<" and "=". A
                // single "&" or "|" matches neither list and is refused.
                for (const auto pair : pairs)
                    if (std::u32string_view(text_).substr(at_, 2) == pair) token.text = encodeUtf8(pair);
                if (token.text.empty()) {
                    if (std::u32string_view(U"()=<>!+-*/").find(c) == std::u32string_view::npos)
                        fail(token.position, "有无法识别的字符“" + encodeUtf8(std::u32string(1, c)) + "”");
                    token.text = encodeUtf8(std::u32string(1, c));
                }
                at_ += decodeUtf8(token.text).size();
            }
            tokens.push_back(std::move(token));
        }
    }

private:
    // Every character beyond ASCII counts as part of a word, so property names can be written in
    // other scripts without quoting.
    static bool isWordChar(char32_t c) {
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') ||
               c == U'_' || c > 0x7F;
    }
    void skipSpace() {
        while (at_ < text_.size() &&
               (text_[at_] == U' ' || text_[at_] == U'\t' || text_[at_] == U'\r' || text_[at_] == U'\n'))
            ++at_;
    }
    template <typename Predicate>
    std::u32string take(Predicate predicate) {
        const size_t start = at_;
        while (at_ < text_.size() && predicate(text_[at_])) ++at_;
        return text_.substr(start, at_ - start);
    }
    // Starts on the opening quote and stops after the closing one. A doubled quote stands for one
    // quote inside the text, so 'it''s' reads as it's; the other kind of quote needs no doubling.
    std::string quoted(char32_t quote, size_t position) {
        std::u32string text;
        for (++at_;; ++at_) {
            if (at_ >= text_.size()) fail(position, "的文字缺少结束的引号");
            if (text_[at_] == quote) {
                if (at_ + 1 < text_.size() && text_[at_ + 1] == quote) {
                    text += quote;
                    ++at_;
                    continue;
                }
                ++at_;
                return encodeUtf8(text);
            }
            text += text_[at_];
        }
    }
    // Collects digits and dots freely and leaves it to `numberIn` to reject shapes such as 1.2.3.
    double unsignedNumber(size_t position) {
        const size_t start = at_;
        while (at_ < text_.size() && ((text_[at_] >= U'0' && text_[at_] <= U'9') || text_[at_] == U'.'))
            ++at_;
        // An "e" belongs to the number only when digits follow it, with or without a sign: 2e3 is
        // 2000, but in 2em the number ends after the 2 and the letters are left for the next read.
        if (at_ < text_.size() && (text_[at_] == U'e' || text_[at_] == U'E')) {
            size_t next = at_ + 1;
            if (next < text_.size() && (text_[next] == U'+' || text_[next] == U'-')) ++next;
            if (next < text_.size() && text_[next] >= U'0' && text_[next] <= U'9') {
                at_ = next;
                while (at_ < text_.size() && text_[at_] >= U'0' && text_[at_] <= U'9') ++at_;
            }
        }
        const std::string digits = encodeUtf8(text_.substr(start, at_ - start));
        const auto value = numberIn(digits);
        if (!value) fail(position, "的数字“" + digits + "”无法识别");
        return *value;
    }
    double signedNumber(size_t position) {
        double sign = 1;
        if (at_ < text_.size() && (text_[at_] == U'-' || text_[at_] == U'+')) {
            if (text_[at_] == U'-') sign = -1;
            ++at_;
            skipSpace();
        }
        // Checked after the sign, so {-} or {mm} reports the place where digits were expected
        // rather than the brace.
        if (at_ >= text_.size() || !((text_[at_] >= U'0' && text_[at_] <= U'9') || text_[at_] == U'.'))
            fail(at_ + 1, "的长度缺少数字");
        return sign * unsignedNumber(position);
    }

    std::u32string text_;
    size_t at_ = 0;
};

// Each grammar level is a method that calls the next tighter one: or, and, not, comparison, sum,
// product, factor. Hence `not @a = 1` negates the whole comparison, and `1 + 2 * 3` multiplies
// first. Each method leaves `at_` on the first token it did not use.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    NodePtr parse() {
        // Chains of "and" and "or" grow the tree as deep as they are long; evaluating it recurses.
        constexpr size_t kLongest = 10000;
        // The count includes the End token. The limit also bounds the recursion when a long chain
        // is released, since each node owns its left child.
        if (tokens_.size() > kLongest) fail(tokens_[kLongest].position, "起，查询条件过长");
        // An empty or blank condition has no tree, which `Query::matches` takes as matching
        // everything.
        if (peek().kind == Token::End) return nullptr;
        NodePtr root = disjunction();
        // A complete condition followed by further tokens, as in `@a @b`, is refused instead of
        // being silently cut short.
        if (peek().kind != Token::End) fail(peek().position, "有多余的内容");
        return root;
    }

private:
    const Token& peek() const { return tokens_[at_]; }
    bool isSymbol(std::string_view symbol) const {
        return peek().kind == Token::Symbol && peek().text == symbol;
    }
    bool isWord(std::string_view word) const { return peek().kind == Token::Word && peek().text == word; }

    static NodePtr make(Op op, NodePtr left, NodePtr right = nullptr) {
        return std::make_shared<const Node>(
            Node{.op = op, .left = std::move(left), .right = std::move(right)});
    }

    NodePtr disjunction() {
        NodePtr left = conjunction();
        while (isWord("or") || isSymbol("||")) {
            ++at_;
            left = make(Op::Or, left, conjunction());
        }
        return left;
    }
    NodePtr conjunction() {
        NodePtr left = negation();
        while (isWord("and") || isSymbol("&&")) {
            ++at_;
            left = make(Op::And, left, negation());
        }
        return left;
    }
    NodePtr negation() {
        if (isWord("not") || isSymbol("!")) {
            // Raised before the operator is consumed, so a nesting error points at the operator
            // that went too deep.
            const Nesting nesting(*this);
            ++at_;
            return make(Op::Not, negation());
        }
        return comparison();
    }
    NodePtr comparison() {
        NodePtr left = sum();
        static constexpr std::pair<std::string_view, Op> ops[] = {
            {"=", Op::Equal}, {"==", Op::Equal},     {"<>", Op::NotEqual}, {"!=", Op::NotEqual},
            {"<", Op::Less},  {"<=", Op::LessEqual}, {">", Op::Greater},   {">=", Op::GreaterEqual}};
        for (const auto& [symbol, op] : ops)
            if (isSymbol(symbol)) {
                ++at_;
                // Takes one comparison at most: in `1 < 2 < 3` the second "<" is left over, and
                // the text is refused as having extra content.
                return make(op, left, sum());
            }
        return left;
    }
    NodePtr sum() {
        NodePtr left = product();
        while (isSymbol("+") || isSymbol("-")) {
            const Op op = peek().text == "+" ? Op::Add : Op::Subtract;
            ++at_;
            // Folding into `left` makes equal operators group from the left: 10 - 4 - 3 is 3, not
            // 9.
            left = make(op, left, product());
        }
        return left;
    }
    NodePtr product() {
        NodePtr left = factor();
        while (isSymbol("*") || isSymbol("/")) {
            const Op op = peek().text == "*" ? Op::Multiply : Op::Divide;
            ++at_;
            left = make(op, left, factor());
        }
        return left;
    }
    NodePtr factor() {
        const Token& token = peek();
        switch (token.kind) {
        case Token::End: fail(token.position, "缺少条件或值");
        case Token::Property:
            ++at_;
            return std::make_shared<const Node>(Node{.leaf = true, .path = token.text});
        case Token::Number: ++at_; return literal(token.number);
        case Token::Length:
            ++at_;
            // A length without a unit becomes a plain number and only takes the document's unit
            // when it meets a length.
            return token.hasUnit ? literal(QueryLength{token.number}) : literal(token.number);
        case Token::Text: ++at_; return literal(token.text);
        case Token::Word:
            if (token.text == "true" || token.text == "false") {
                ++at_;
                return literal(token.text == "true");
            }
            fail(token.position, "有无法识别的词“" + token.text + "”");
        case Token::Symbol:
            if (token.text == "(") {
                const Nesting nesting(*this);
                ++at_;
                NodePtr inner = disjunction();
                if (!isSymbol(")")) fail(peek().position, "缺少“)”");
                ++at_;
                return inner;
            }
            if (token.text == "-") {
                const Nesting nesting(*this);
                ++at_;
                // Recurses into `factor`, so minus binds tighter than multiplication and can be
                // repeated, as in - -5.
                return make(Op::Negate, factor());
            }
            fail(token.position, "不应有“" + token.text + "”");
        }
        fail(token.position, "有误");
    }
    static NodePtr literal(QueryValue value) {
        // Read once here rather than at every comparison.
        std::optional<Colour> colour;
        // Tried for each text literal, whatever it will be compared with; an empty result records
        // that the text was read and is no colour.
        if (const auto* text = std::get_if<std::string>(&value)) colour = parseColour(*text);
        return std::make_shared<const Node>(
            Node{.leaf = true, .value = std::move(value), .colour = std::move(colour)});
    }

    // Bounds the recursion, so that no text can exhaust the stack.
    struct Nesting {
        static constexpr int kDeepest = 200;
        Parser& parser;
        explicit Nesting(Parser& p) : parser(p) {
            // Throwing here skips the destructor and leaves `depth_` raised, which does not matter
            // because the error abandons the parser.
            if (++parser.depth_ > kDeepest) fail(parser.peek().position, "嵌套过深");
        }
        ~Nesting() { --parser.depth_; }
    };

    std::vector<Token> tokens_;
    size_t at_ = 0;
    int depth_ = 0;
};

// Evaluation.

bool isMissing(const QueryValue& value) { return std::holds_alternative<std::monostate>(value); }

// Reduces a value to a condition. Missing values and colours of type None are false, as are zero
// and the empty text; any other text is true, even 'false'.
bool truth(const QueryValue& value) {
    if (const auto* b = std::get_if<bool>(&value)) return *b;
    if (const auto* n = std::get_if<double>(&value)) return *n != 0;
    if (const auto* l = std::get_if<QueryLength>(&value)) return l->millimetres != 0;
    if (const auto* s = std::get_if<std::string>(&value)) return !s->empty();
    return std::holds_alternative<Colour>(value) && std::get<Colour>(value).type != ColorType::None;
}

// Evaluates a tree for one subject. It holds the subject by reference, so the subject must outlive
// it.
class Evaluator {
public:
    Evaluator(const QuerySubject& subject, Unit unit) : subject_(subject), unit_(millimetresPer(unit)) {}

    QueryValue evaluate(const Node& node) const {
        if (node.leaf) return node.path.empty() ? node.value : property(node.path);
        switch (node.op) {
        // "or" and "and" stop at the first side that decides, so the properties on the other side
        // are not looked up. The result is a plain bool, not the deciding value.
        case Op::Or: return truth(evaluate(*node.left)) || truth(evaluate(*node.right));
        case Op::And: return truth(evaluate(*node.left)) && truth(evaluate(*node.right));
        case Op::Not: return !truth(evaluate(*node.left));
        // Subtracting from zero lets lengths, numbers and numeric texts share one path: minus a
        // length is still a length, and minus a missing value is still missing.
        case Op::Negate: return arithmetic(Op::Subtract, 0.0, evaluate(*node.left));
        case Op::Add:
        case Op::Subtract:
        case Op::Multiply:
        case Op::Divide: {
            // Declared outside the call because `operand` may return references to them, which
            // must stay valid until the operation is done.
            QueryValue left, right;
            return arithmetic(node.op, operand(*node.left, left), operand(*node.right, right));
        }
        default: {
            QueryValue left, right;
            return compare(node.op, operand(*node.left, left), operand(*node.right, right),
                           literalColour(*node.left), literalColour(*node.right));
        }
        }
    }

private:
    /// The value of a node for an operator: a literal's own, not a copy of it; any other's, worked out
    /// into `storage`.
    const QueryValue& operand(const Node& node, QueryValue& storage) const {
        if (node.leaf && node.path.empty()) return node.value;
        storage = evaluate(node);
        return storage;
    }

    // Asks the subject for the full path first. If that is missing, it tries ever shorter owners:
    // for `fill.cmyk.c` it asks for `fill.cmyk`, then `fill`, and when `fill` is a colour, that
    // colour answers for `cmyk.c`. The first owner with a value of another type ends the search
    // with a missing value.
    QueryValue property(const std::string& path) const {
        QueryValue value = subject_.property(path);
        if (!isMissing(value)) return value;
        // A colour answers for the paths below it.
        for (size_t dot = path.rfind('.'); dot != std::string::npos && dot > 0;
             dot = path.rfind('.', dot - 1)) {
            const QueryValue owner = subject_.property(std::string_view(path).substr(0, dot));
            if (const auto* colour = std::get_if<Colour>(&owner))
                return colourProperty(*colour, std::string_view(path).substr(dot + 1));
            if (!isMissing(owner)) return {};
        }
        return {};
    }

    // Reads a value as a length; bare numbers and numeric texts are in the document's unit, so 2
    // is 20 mm in a document in centimetres.
    std::optional<double> millimetres(const QueryValue& value) const {
        if (const auto* l = std::get_if<QueryLength>(&value)) return l->millimetres;
        if (const auto* n = std::get_if<double>(&value)) return *n * unit_;
        if (const auto* s = std::get_if<std::string>(&value))
            if (const auto n = numberIn(*s)) return *n * unit_;
        return std::nullopt;
    }
    // Gives none for a length, which is how `arithmetic` notices a length where it needs a plain
    // factor.
    static std::optional<double> number(const QueryValue& value) {
        if (const auto* n = std::get_if<double>(&value)) return *n;
        if (const auto* s = std::get_if<std::string>(&value)) return numberIn(*s);
        return std::nullopt;
    }

    // Missing when the operands do not fit together. Adding and subtracting treat a bare number
    // beside a length as a length: with centimetres as the unit, {5 mm} + 2 is 25 mm.
    QueryValue arithmetic(Op op, const QueryValue& a, const QueryValue& b) const {
        const bool lengths = std::holds_alternative<QueryLength>(a) || std::holds_alternative<QueryLength>(b);
        if (lengths && (op == Op::Add || op == Op::Subtract)) {
            const auto x = millimetres(a), y = millimetres(b);
            if (!x || !y) return {};
            return QueryLength{op == Op::Add ? *x + *y : *x - *y};
        }
        if (lengths) {
            // A length scaled by a number.
            const auto* length = std::get_if<QueryLength>(&a);
            const auto factor = length ? number(b) : number(a);
            if (!length) length = std::get_if<QueryLength>(&b);
            // Refuses a length times or divided by a length, and a number divided by a length.
            // What remains is exactly one length and one factor, in either order for
            // multiplication.
            if (!factor || !length || (op == Op::Divide && !std::holds_alternative<QueryLength>(a)) ||
                std::holds_alternative<QueryLength>(a) == std::holds_alternative<QueryLength>(b))
                return {};
            if (op == Op::Divide)
                return *factor == 0 ? QueryValue{} : QueryLength{length->millimetres / *factor};
            return QueryLength{length->millimetres * *factor};
        }
        const auto x = number(a), y = number(b);
        if (!x || !y) return {};
        switch (op) {
        case Op::Add: return *x + *y;
        case Op::Subtract: return *x - *y;
        case Op::Multiply: return *x * *y;
        // Division by zero gives a missing value rather than infinity, so comparisons built on it
        // are false.
        default: return *y == 0 ? QueryValue{} : QueryValue{*x / *y};
        }
    }

    /// Of a text literal: the colour it reads as, or none; null for any other node.
    static const std::optional<Colour>* literalColour(const Node& node) {
        return node.leaf && node.path.empty() && std::holds_alternative<std::string>(node.value)
                   ? &node.colour
                   : nullptr;
    }

    // -1, 0 or 1; none when the two cannot be compared. A text that is a literal comes with the colour it
    // reads as, if any.
    std::optional<int> order(const QueryValue& a, const QueryValue& b, const std::optional<Colour>* aColour,
                             const std::optional<Colour>* bColour) const {
        const auto compareNumbers = [](double x, double y, double tolerance) {
            return std::abs(x - y) <= tolerance ? 0 : x < y ? -1 : 1;
        };
        // The order of these tests sets which type decides. A length turns the other side into a
        // length, then a number turns it into a number; so 9 is less than '10', whereas two texts
        // compare by bytes and put '10' before '9'.
        if (std::holds_alternative<QueryLength>(a) || std::holds_alternative<QueryLength>(b)) {
            const auto x = millimetres(a), y = millimetres(b);
            if (!x || !y) return std::nullopt;
            return compareNumbers(*x, *y, kLengthTolerance);
        }
        if (std::holds_alternative<double>(a) || std::holds_alternative<double>(b)) {
            const auto x = number(a), y = number(b);
            if (!x || !y) return std::nullopt;
            return compareNumbers(*x, *y, kNumberTolerance * std::max({1.0, std::abs(*x), std::abs(*y)}));
        }
        if (std::holds_alternative<bool>(a) && std::holds_alternative<bool>(b))
            return std::get<bool>(a) == std::get<bool>(b) ? 0 : std::get<bool>(a) ? 1 : -1;
        const auto* colour = std::get_if<Colour>(&a);
        // `other` and its literal must be chosen while `colour` still tells whether `a` is the
        // colour; only afterwards may `colour` fall back to `b`.
        const QueryValue& other = colour ? b : a;
        const std::optional<Colour>* otherLiteral = colour ? bColour : aColour;
        if (!colour) colour = std::get_if<Colour>(&b);
        if (colour) {
            // For colours 1 only means different, not greater; `compare` keeps it out of the
            // ordering operators.
            if (const auto* c = std::get_if<Colour>(&other)) return isSameColour(*colour, *c) ? 0 : 1;
            const auto* s = std::get_if<std::string>(&other);
            if (!s) return std::nullopt;
            // Declared outside the conditional so that `theirs` can refer to it. It is filled only
            // for texts that were not read at parse time, such as property values.
            std::optional<Colour> parsed;
            const std::optional<Colour>& theirs = otherLiteral ? *otherLiteral : (parsed = parseColour(*s));
            if (!theirs) return std::nullopt;
            return isSameColour(*colour, *theirs) ? 0 : 1;
        }
        if (std::holds_alternative<std::string>(a) && std::holds_alternative<std::string>(b)) {
            const int c = std::get<std::string>(a).compare(std::get<std::string>(b));
            return c == 0 ? 0 : c < 0 ? -1 : 1;
        }
        return std::nullopt;
    }

    QueryValue compare(Op op, const QueryValue& a, const QueryValue& b, const std::optional<Colour>* aColour,
                       const std::optional<Colour>* bColour) const {
        // Makes even "<>" false for a missing value: `@x <> 5` does not match a subject without
        // `x`, while `not @x = 5` does.
        if (isMissing(a) || isMissing(b)) return false;
        const auto c = order(a, b, aColour, bColour);
        if (!c) return false;
        // Colours and booleans know only equal and unequal. Testing `a` alone for bool is enough,
        // because `order` compares a bool with nothing but another bool.
        const bool ordered = !std::holds_alternative<Colour>(a) && !std::holds_alternative<Colour>(b) &&
                             !std::holds_alternative<bool>(a);
        switch (op) {
        case Op::Equal: return *c == 0;
        case Op::NotEqual: return *c != 0;
        case Op::Less: return ordered && *c < 0;
        case Op::LessEqual: return ordered && *c <= 0;
        case Op::Greater: return ordered && *c > 0;
        case Op::GreaterEqual: return ordered && *c >= 0;
        default: return false;
        }
    }

    const QuerySubject& subject_;
    double unit_;
};

}  // namespace

// Throws HostError for text that does not follow the grammar. The original text is kept beside the
// tree.
Query Query::parse(std::string_view text) {
    Query query;
    query.text_ = std::string(text);
    query.root_ = Parser(Lexer(decodeUtf8(text)).tokens()).parse();
    return query;
}

// Bare numbers are interpreted in `unit` here rather than at parsing, so one parsed query serves
// documents with different units.
bool Query::matches(const QuerySubject& subject, Unit unit) const {
    return !root_ || truth(Evaluator(subject, unit).evaluate(*root_));
}

// Answers for the part of a path below a colour. Names must arrive in lower case, as the lexer
// makes them; an unknown name, or any name on a colour of type None, gives a missing value.
QueryValue colourProperty(const Colour& colour, std::string_view path) {
    if (colour.type == ColorType::None) return {};
    if (path == "iswhite") return isWhite(colour);
    if (path == "isgray") return isGray(colour);
    if (path == "iscmyk") return isCmyk(colour);
    if (path == "isspot") return isSpot(colour);
    if (path == "name") return colourName(colour);
    // Lowered because texts compare with case: the type has to be written in lower case in a
    // condition.
    if (path == "type") return lowered(std::string(modelName(colour.type)));
    if (path == "tint")
        return colour.type == ColorType::Spot || colour.type == ColorType::Registration ? colour.tint()
                                                                                        : 100.0;
    // The components of the colour's own model.
    static constexpr std::pair<ColorType, std::array<std::string_view, 4>> components[] = {
        {ColorType::CMYK, {"cmyk.c", "cmyk.m", "cmyk.y", "cmyk.k"}},
        {ColorType::CMY, {"cmy.c", "cmy.m", "cmy.y"}},
        {ColorType::RGB, {"rgb.r", "rgb.g", "rgb.b"}},
        {ColorType::HSB, {"hsb.h", "hsb.s", "hsb.b"}},
        {ColorType::HLS, {"hls.h", "hls.l", "hls.s"}},
        {ColorType::Gray, {"gray.level"}},
        {ColorType::Lab, {"lab.l", "lab.a", "lab.b"}},
        {ColorType::YIQ, {"yiq.y", "yiq.i", "yiq.q"}},
    };
    // Colours are not converted between models, so `cmyk.c` of an RGB colour is missing and
    // comparisons with it are false.
    for (const auto& [model, names] : components) {
        if (model != colour.type) continue;
        // Models with fewer than four components leave the last names empty. Skipping those keeps
        // an empty path, as in `@fill.`, from matching one of them.
        for (size_t i = 0; i < names.size(); ++i)
            if (!names[i].empty() && names[i] == path) return colour.components[i];
    }
    return {};
}

}  // namespace ovelin::drawing
