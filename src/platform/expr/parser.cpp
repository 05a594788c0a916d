// Parser of the xBase expression language (see parser.h): recursive descent
// over the lexer's tokens, one function per precedence level.
#include "platform/expr/parser.h"

#include <algorithm>
#include <cmath>

#include "platform/core/errors.h"
#include "platform/expr/builtins.h"
#include "platform/expr/evaluator.h"
#include "platform/expr/expr_errors.h"
#include "platform/expr/lexer.h"
#include "platform/memvar/memvars.h"
#include "platform/value/numbers.h"
#include "platform/value/text.h"

namespace qd::expr {
namespace {

[[noreturn]] void syntaxError() { throw ExpressionError(kSyntaxError); }

// Parses one expression with a single token of lookahead. Each level calls the next tighter one,
// from Or down to primary, and leaves pos_ on the first token it did not use. Nodes with operands
// go through done(), so subtrees are already folded when their parent is built.
class Parser {
 public:
  Parser(std::vector<Token> toks, const std::unordered_map<std::string, ProgramFunction>& programs, Evaluator& folder)
      : toks_(std::move(toks)), programs_(programs), folder_(folder) {}

  NodePtr parseAll() {
    NodePtr e = parseOr();
    // Without this check, "1 2" would be accepted as 1 and the rest ignored.
    if (peek() != Tok::End) syntaxError();
    return e;
  }

 private:
  // Bounds the parser's own recursion as well as the tree's height.
  struct Nest {
    explicit Nest(Parser& p) : p_(p) {
      // Parentheses, subscripts, arguments and chains of prefix operators all recurse through a
      // function holding a Nest, so deep input raises an error here instead of exhausting the
      // stack.
      if (++p_.depth_ > kMaxHeight) throw ExpressionError(kTooComplex);
    }
    ~Nest() { --p_.depth_; }
    Parser& p_;
  };

  Tok peek() const noexcept { return toks_[pos_].kind; }
  Tok peekAt(std::size_t k) const noexcept { return toks_[std::min(pos_ + k, toks_.size() - 1)].kind; }
  // The last token is returned without advancing, so pos_ stays inside toks_. This relies on the
  // token list being non-empty and ending in End. The reference remains valid because toks_ is not
  // changed during parsing.
  const Token& take() { return toks_[pos_ < toks_.size() - 1 ? pos_++ : pos_]; }
  void expect(Tok k) {
    if (peek() != k) syntaxError();
    take();
  }

  static NodePtr node(Op op) {
    auto n = std::make_unique<Node>();
    n->op = op;
    return n;
  }

  static NodePtr literal(Value v) {
    NodePtr n = node(Op::Literal);
    n->lit = std::move(v);
    return n;
  }

  static bool isLiteral(const NodePtr& n) { return n->op == Op::Literal; }

  // Finishes a node: its height, then constant folding.
  NodePtr done(NodePtr n) {
    int h = 0;
    for (const auto& k : n->kids) h = std::max<int>(h, k->height);
    // Left-associative chains such as a + b + c grow the tree in a loop, without deeper recursion,
    // so Nest does not see them and the height needs its own check.
    if (h + 1 > kMaxHeight) throw ExpressionError(kTooComplex);
    n->height = static_cast<std::uint16_t>(h + 1);
    return fold(std::move(n));
  }

  NodePtr fold(NodePtr n) {
    bool allLiteral = std::all_of(n->kids.begin(), n->kids.end(), isLiteral);
    switch (n->op) {
      case Op::IIf:
        // A constant condition picks its branch at once, even if that branch is not constant, and
        // the other is discarded unevaluated. A constant that is not logical leaves the node for
        // evaluation.
        if (isLiteral(n->kids[0]) && n->kids[0]->lit.isLogic())
          return std::move(n->kids[n->kids[0]->lit.logic() ? 1 : 2]);
        return n;
      case Op::Div:
        // Integral division of two integer constants stays an integer, as the
        // classic compiler folds it (STR(4/2) is "         2").
        if (allLiteral && n->kids[0]->lit.isNum() && n->kids[1]->lit.isNum() && n->kids[0]->lit.dec() == 0 &&
            n->kids[1]->lit.dec() == 0 && n->kids[1]->lit.num() != 0.0) {
          double q = n->kids[0]->lit.num() / n->kids[1]->lit.num();
          // Other quotients keep their Div node, because their decimals are an argument given at
          // evaluation: 6/2 becomes 3, while 7/2 and 4/0 stay as written.
          if (std::isfinite(q) && std::trunc(q) == q) return literal(Value::num(q, resultWidth(q), 0));
        }
        return n;
      case Op::Neg:
      case Op::Pos:
      case Op::Not:
      case Op::And:
      case Op::Or:
      case Op::Add:
      case Op::Sub:
      case Op::Mul:
      case Op::Mod: break;
      case Op::Call:
        // Calls not marked foldable must run at each evaluation, even when their arguments are
        // constants.
        if (!n->fn->foldable) return n;
        break;
      default: return n;  // relations depend on SET EXACT; names on the data
    }
    if (!allLiteral) return n;
    try {
      return literal(folder_.eval(*n));
    } catch (const std::exception&) {
      return n;  // the error belongs to the evaluation, not the compilation
    }
  }

  NodePtr binary(Op op, NodePtr a, NodePtr b) {
    NodePtr n = node(op);
    n->kids.push_back(std::move(a));
    n->kids.push_back(std::move(b));
    return done(std::move(n));
  }

  NodePtr unary(Op op, NodePtr a) {
    NodePtr n = node(op);
    n->kids.push_back(std::move(a));
    return done(std::move(n));
  }

  NodePtr parseOr() {
    Nest nest(*this);
    NodePtr l = parseAnd();
    while (peek() == Tok::Or) {
      take();
      // The loop makes the operator left-associative: a .OR. b .OR. c becomes (a .OR. b) .OR. c.
      // The levels below build their chains in the same way.
      l = binary(Op::Or, std::move(l), parseAnd());
    }
    return l;
  }

  NodePtr parseAnd() {
    NodePtr l = parseNot();
    while (peek() == Tok::And) {
      take();
      l = binary(Op::And, std::move(l), parseNot());
    }
    return l;
  }

  NodePtr parseNot() {
    if (peek() == Tok::Not) {
      Nest nest(*this);
      take();
      // The operand is read at this same level, which allows repeated .NOT. and makes .NOT. a = b
      // mean .NOT. (a = b).
      return unary(Op::Not, parseNot());
    }
    return parseEquality();
  }

  // Equality binds looser than the ordering relations and $, so a = b < c reads as a = (b < c).
  NodePtr parseEquality() {
    NodePtr l = parseRelational();
    for (;;) {
      Op op;
      switch (peek()) {
        case Tok::Eq: op = Op::Eq; break;
        case Tok::ExactEq: op = Op::ExactEq; break;
        case Tok::Ne: op = Op::Ne; break;
        default: return l;
      }
      take();
      l = binary(op, std::move(l), parseRelational());
    }
  }

  NodePtr parseRelational() {
    NodePtr l = parseAdditive();
    for (;;) {
      Op op;
      switch (peek()) {
        case Tok::Lt: op = Op::Lt; break;
        case Tok::Le: op = Op::Le; break;
        case Tok::Gt: op = Op::Gt; break;
        case Tok::Ge: op = Op::Ge; break;
        case Tok::Dollar: op = Op::Contains; break;
        default: return l;
      }
      take();
      l = binary(op, std::move(l), parseAdditive());
    }
  }

  NodePtr parseAdditive() {
    NodePtr l = parseMultiplicative();
    for (;;) {
      Op op;
      switch (peek()) {
        case Tok::Plus: op = Op::Add; break;
        case Tok::Minus: op = Op::Sub; break;
        default: return l;
      }
      take();
      l = binary(op, std::move(l), parseMultiplicative());
    }
  }

  NodePtr parseMultiplicative() {
    NodePtr l = parsePower();
    for (;;) {
      Op op;
      switch (peek()) {
        case Tok::Star: op = Op::Mul; break;
        case Tok::Slash: op = Op::Div; break;
        case Tok::Percent: op = Op::Mod; break;
        default: return l;
      }
      take();
      l = binary(op, std::move(l), parsePower());
    }
  }

  // Both operands are unary, so a sign binds tighter than the power: -2 squared is (-2) squared,
  // or 4. Grouping is from the left, so 2 to the 3 to the 2 is 8 squared, 64, not 2 to the 9th.
  NodePtr parsePower() {
    NodePtr l = parseUnary();
    while (peek() == Tok::Power) {
      take();
      l = binary(Op::Pow, std::move(l), parseUnary());
    }
    return l;
  }

  NodePtr parseUnary() {
    switch (peek()) {
      case Tok::Minus:
      case Tok::Plus: {
        Nest nest(*this);
        Op op = take().kind == Tok::Minus ? Op::Neg : Op::Pos;
        return unary(op, parseUnary());
      }
      case Tok::Not: {
        // "!" where an operand is expected covers what follows up to the
        // next .AND./.OR., as at its own level.
        Nest nest(*this);
        take();
        // Going back up to parseNot() lets the operand include relations: x = !a = b reads as x =
        // !(a = b).
        return unary(Op::Not, parseNot());
      }
      default: return parsePostfix();
    }
  }

  NodePtr parsePostfix() {
    // parsePrimary() returns the inner node of a parenthesized expression with no mark on it, so
    // this flag is what tells (name)->field from name->field.
    bool parenthesized = peek() == Tok::LParen;
    NodePtr e = parsePrimary();
    for (;;) {
      if (peek() == Tok::LBracket) {
        take();
        for (;;) {
          NodePtr i = parseOr();
          // Each subscript wraps the result so far, so a[1,2] builds the same tree as a[1][2].
          e = binary(Op::Index, std::move(e), std::move(i));
          if (peek() == Tok::Comma) {
            take();
            continue;
          }
          break;
        }
        expect(Tok::RBracket);
        // The flag covers only a parenthesized expression directly before the arrow. Once a
        // subscript or an arrow follows, another arrow is a syntax error, as in a->b->c.
        parenthesized = false;
        continue;
      }
      if (peek() == Tok::Arrow) {
        take();
        e = aliased(std::move(e), parenthesized);
        parenthesized = false;
        continue;
      }
      return e;
    }
  }

  // left->right: a variable, a field of another area, or an expression
  // evaluated in another area.
  NodePtr aliased(NodePtr left, bool parenthesized) {
    bool byName = left->op == Op::Name && !parenthesized;
    if (!byName && !parenthesized) syntaxError();
    std::string alias = byName ? left->alias : std::string();
    if (byName && (alias == "M" || alias == "MEMVAR")) {
      if (peek() != Tok::Ident) syntaxError();
      NodePtr n = node(Op::Memvar);
      n->name = MemVars::normalize(take().text);
      return done(std::move(n));
    }
    // FIELD and _FIELD name no area: the node's alias is left unset, and a parenthesized
    // expression after them is refused.
    bool current = byName && (alias == "FIELD" || alias == "_FIELD");
    NodePtr n;
    if (peek() == Tok::Ident) {
      n = node(Op::Field);
      n->name = MemVars::normalize(take().text);
    } else if (peek() == Tok::LParen && !current) {
      take();
      n = node(Op::AliasExpr);
      NodePtr body = parseOr();
      expect(Tok::RParen);
      // The kids are area then body when the area is an expression, and body alone when it is a
      // name; areaByExpr tells the two layouts apart.
      if (!byName) n->kids.push_back(std::move(left));
      n->kids.push_back(std::move(body));
      n->areaByExpr = !byName;
      n->alias = alias;
      return done(std::move(n));
    } else {
      syntaxError();
    }
    if (byName && !current) n->alias = alias;
    if (!byName) {
      n->kids.push_back(std::move(left));
      n->areaByExpr = true;
    }
    return done(std::move(n));
  }

  NodePtr parsePrimary() {
    const Token& t = take();
    switch (t.kind) {
      case Tok::Number: {
        Value v;
        if (!numberLiteral(t.text, v)) syntaxError();
        return literal(std::move(v));
      }
      case Tok::String: return literal(Value::chr(t.text));
      case Tok::True: return literal(Value::logic(true));
      case Tok::False: return literal(Value::logic(false));
      case Tok::LParen: {
        NodePtr e = parseOr();
        expect(Tok::RParen);
        return e;
      }
      case Tok::Ident: {
        // A name directly followed by "(" is a call, so a variable and a function may share a
        // name.
        if (peek() == Tok::LParen) return parseCall(t.text);
        NodePtr n = node(Op::Name);
        n->name = MemVars::normalize(t.text);
        // Kept in full for use as an alias; variables and fields count 10.
        n->alias = upperText(t.text);
        return n;
      }
      default: syntaxError();
    }
  }

  // Names resolve in a fixed order: IIF or IF, then builtins, then program functions, so a program
  // function cannot replace a builtin. The argument count is checked here for the first two kinds
  // only.
  NodePtr parseCall(const std::string& written) {
    std::string name = MemVars::normalize(written);
    take();  // (
    std::vector<NodePtr> args;
    if (peek() != Tok::RParen) {
      for (;;) {
        // An omitted argument still takes its place as a default Value: F(,1) and F(1,) both have
        // two arguments, while F() has none.
        if (peek() == Tok::Comma || peek() == Tok::RParen) args.push_back(literal(Value()));
        else args.push_back(parseOr());
        if (peek() == Tok::Comma) {
          take();
          continue;
        }
        break;
      }
    }
    expect(Tok::RParen);
    NodePtr n;
    if (name == "IIF" || name == "IF") {
      if (args.size() != 3) throw ExpressionError(kArgumentError);
      n = node(Op::IIf);
    } else if (const Builtin* b = findBuiltin(name)) {
      int argc = static_cast<int>(args.size());
      if (argc < b->minArgs || argc > b->maxArgs) throw ExpressionError(kArgumentError);
      n = node(Op::Call);
      n->fn = b;
    } else {
      n = node(Op::ProgramCall);
      auto it = programs_.find(name);
      // The node points into the programs map, so that entry must outlive the tree. An unknown
      // name is not an error here; the node is built without a program.
      if (it != programs_.end()) n->program = &it->second;
    }
    n->name = name;
    n->kids = std::move(args);
    return done(std::move(n));
  }

  std::vector<Token> toks_;
  std::size_t pos_ = 0;
  // Number of Nest objects currently alive, compared with kMaxHeight.
  int depth_ = 0;
  const std::unordered_map<std::string, ProgramFunction>& programs_;
  Evaluator& folder_;
};

}  // namespace

// The tokens own their text, so the view is needed only during this call. The folder is used only
// while parsing, to evaluate constant subtrees.
NodePtr parse(std::string_view text, const std::unordered_map<std::string, ProgramFunction>& programs,
              Evaluator& folder) {
  Parser p(tokenize(text), programs, folder);
  return p.parseAll();
}

}  // namespace qd::expr
