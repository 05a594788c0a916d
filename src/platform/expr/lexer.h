// Lexer of the xBase expression language: numbers, texts in "..." '...' or
// [...] (a bracket starts a text where an operand is expected and is a
// subscript after a name, ")" or "]"), .T. .F. .Y. .N., names, the operators
// and .NOT. .AND. .OR. in any case. Anything else is a syntax error: the
// language has no assignment, macro or statement tokens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qd::expr {

enum class Tok : std::uint8_t {
  End,
  Number,
  String,
  True,
  False,
  Ident,
  LParen,
  RParen,
  LBracket,
  RBracket,
  Comma,
  Arrow,
  Plus,
  Minus,
  Star,
  Slash,
  Percent,
  Power,
  Eq,
  ExactEq,
  Ne,
  Lt,
  Le,
  Gt,
  Ge,
  Dollar,
  Not,
  And,
  Or,
};

struct Token {
  Tok kind = Tok::End;
  std::string text;  // number digits, string contents, identifier as written
  std::size_t pos = 0;
};

// Throws ExpressionError("Syntax error") on a character the language lacks or
// an unterminated text.
std::vector<Token> tokenize(std::string_view text);

// True when the text is one name as the lexer reads it (a letter or "_",
// then letters, digits and "_"): what a field must be called for an
// expression to name it.
bool isPlainName(std::string_view text) noexcept;

}  // namespace qd::expr
