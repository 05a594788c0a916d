// Lexer of the xBase expression language (see lexer.h).
#include "platform/expr/lexer.h"

#include "platform/core/errors.h"
#include "platform/value/text.h"

namespace qd::expr {
namespace {

// These tests compare ASCII ranges directly, so the locale has no say, and a byte above 127 starts
// no token and is accepted only inside a quoted text.
bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool isIdentStart(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isIdentChar(char c) noexcept { return isIdentStart(c) || isDigit(c); }

// Being noreturn lets tokenize call this in the branches that leave its token kind unset without
// falling through to a push.
[[noreturn]] void syntaxError() { throw ExpressionError("Syntax error"); }

// ".AND." and friends: the word between the dots, upper-cased.
bool dotWord(std::string_view text, std::size_t i, std::string& word, std::size_t& end) {
  std::size_t j = i + 1;
  word.clear();
  // Stops after four letters, one more than the longest word tokenize accepts, so a long run of
  // letters after a dot is not read to its end.
  while (j < text.size() && word.size() < 4 && isIdentStart(text[j]) && text[j] != '_') {
    word.push_back(upperChar(text[j]));
    ++j;
  }
  // The closing dot is required, and end is set just past it only on success.
  if (j >= text.size() || text[j] != '.' || word.empty()) return false;
  end = j + 1;
  return true;
}

}  // namespace

// Uses the same character tests as the Ident branch of tokenize and must change with it, or a name
// accepted here could split into several tokens there.
bool isPlainName(std::string_view text) noexcept {
  if (text.empty() || !isIdentStart(text.front())) return false;
  for (char c : text)
    if (!isIdentChar(c)) return false;
  return true;
}

std::vector<Token> tokenize(std::string_view text) {
  std::vector<Token> out;
  std::size_t i = 0, n = text.size();
  std::string word;
  auto push = [&](Tok k, std::size_t pos, std::string t = {}) { out.push_back(Token{k, std::move(t), pos}); };
  while (i < n) {
    char c = text[i];
    std::size_t start = i;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    // A leading dot counts as a number only before a digit, so .5 is a number while .T. goes on to
    // the dotted words.
    if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(text[i + 1]))) {
      while (i < n && isDigit(text[i])) ++i;
      // The point is taken only when a digit follows. In 1.AND.2 the number ends at 1 and its dot
      // is left to open .AND.
      if (i < n && text[i] == '.' && i + 1 < n && isDigit(text[i + 1])) {
        ++i;
        while (i < n && isDigit(text[i])) ++i;
      }
      push(Tok::Number, start, std::string(text.substr(start, i - start)));
      continue;
    }
    if (isIdentStart(c)) {
      while (i < n && isIdentChar(text[i])) ++i;
      push(Tok::Ident, start, std::string(text.substr(start, i - start)));
      continue;
    }
    // Tells a subscript from a text by the previous token: in A[1] the bracket follows a name and
    // becomes LBracket, in A=[1] it follows an operator and opens the text 1.
    bool afterOperand = !out.empty() && (out.back().kind == Tok::Ident || out.back().kind == Tok::RParen ||
                                         out.back().kind == Tok::RBracket);
    if (c == '"' || c == '\'' || (c == '[' && !afterOperand)) {
      char close = c == '[' ? ']' : c;
      // There is no escape: the first closing character ends the text, so one holding a double
      // quote must be written in single quotes or brackets.
      std::size_t endq = text.find(close, i + 1);
      if (endq == std::string_view::npos) syntaxError();
      push(Tok::String, start, std::string(text.substr(i + 1, endq - i - 1)));
      i = endq + 1;
      continue;
    }
    if (c == '.') {
      std::size_t end = 0;
      if (!dotWord(text, i, word, end)) syntaxError();
      Tok k;
      if (word == "T" || word == "Y") k = Tok::True;
      else if (word == "F" || word == "N") k = Tok::False;
      else if (word == "AND") k = Tok::And;
      else if (word == "OR") k = Tok::Or;
      else if (word == "NOT") k = Tok::Not;
      else syntaxError();
      push(k, start);
      i = end;
      continue;
    }
    // At the end of the input next is a null character, which matches none of the two-character
    // operators.
    char next = i + 1 < n ? text[i + 1] : '\0';
    Tok k;
    std::size_t len = 1;
    switch (c) {
      case '(': k = Tok::LParen; break;
      case ')': k = Tok::RParen; break;
      case '[': k = Tok::LBracket; break;
      case ']': k = Tok::RBracket; break;
      case ',': k = Tok::Comma; break;
      case '+': k = Tok::Plus; break;
      case '-':
        if (next == '>') k = Tok::Arrow, len = 2;
        else k = Tok::Minus;
        break;
      case '*':
        if (next == '*') k = Tok::Power, len = 2;
        else k = Tok::Star;
        break;
      case '/': k = Tok::Slash; break;
      case '%': k = Tok::Percent; break;
      case '^': k = Tok::Power; break;
      case '$': k = Tok::Dollar; break;
      case '#': k = Tok::Ne; break;
      case '=':
        if (next == '=') k = Tok::ExactEq, len = 2;
        else k = Tok::Eq;
        break;
      case '!':
        if (next == '=') k = Tok::Ne, len = 2;
        else k = Tok::Not;
        break;
      case '<':
        if (next == '=') k = Tok::Le, len = 2;
        else if (next == '>') k = Tok::Ne, len = 2;
        else k = Tok::Lt;
        break;
      case '>':
        if (next == '=') k = Tok::Ge, len = 2;
        else k = Tok::Gt;
        break;
      default: syntaxError();
    }
    push(k, start);
    i += len;
  }
  // The closing End token is pushed even for empty input, so the result has at least one token,
  // and its position is the length of the text.
  push(Tok::End, n);
  return out;
}

}  // namespace qd::expr
