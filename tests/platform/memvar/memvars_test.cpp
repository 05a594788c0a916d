// Public/private variables, scopes, names by wildcard.
#include <gtest/gtest.h>

#include "platform/memvar/memvars.h"

namespace qd {
namespace {

// Exercises the variable store: lookup by normalized name, public and private lifetimes, release,
// shared arrays and wildcard listing. A Scope object stands for a running routine; variables
// created while it is the innermost one go when it is destroyed, and what they hid is visible
// again. The nested blocks therefore matter, since closing one is the action being tested.
TEST(MemVars, NamesAreCaseInsensitiveAndTenCharactersLong) {
  MemVars vars;
  vars.assign("last_Month", Value::chr("a"));
  ASSERT_NE(vars.find("LAST_MONTH"), nullptr);
  // Only the first 10 characters count: "LAST_MONTHS" is the same variable.
  EXPECT_EQ(vars.find("last_months"), vars.find("LAST_MONTH"));
  // Upper-cased, then cut from 14 characters to 10; the trailing underscore is the tenth and
  // stays.
  EXPECT_EQ(MemVars::normalize("query_exp_long"), "QUERY_EXP_");
  EXPECT_EQ(vars.find("other"), nullptr);
  EXPECT_FALSE(vars.exists("other"));
}

TEST(MemVars, PublicStartsFalseAndKeepsItsValue) {
  MemVars vars;
  Value& x = vars.declarePublic("XPLODE");
  EXPECT_TRUE(x.isLogic());
  EXPECT_FALSE(x.logic());
  x = Value::logic(true);
  vars.declarePublic("xplode");  // declaring again keeps the value
  EXPECT_TRUE(vars.find("XPLODE")->logic());
}

TEST(MemVars, ScopeReleasesItsPrivatesAndUncoversHiddenOnes) {
  MemVars vars;
  vars.declarePublic("WIDTH") = Value::integer(65);
  // Kept to compare addresses later: hiding a variable and uncovering it again must not move its
  // value.
  Value* outer = vars.find("WIDTH");
  {
    MemVars::Scope routine(vars);
    Value& inner = vars.declarePrivate("width");
    EXPECT_TRUE(inner.isLogic());
    inner = Value::integer(80);
    EXPECT_EQ(vars.find("WIDTH")->num(), 80);
    vars.assign("NEWONE", Value::chr("x"));  // assignment creates a private here
    {
      MemVars::Scope callee(vars);
      // The callee has no WIDTH of its own, so this changes the caller's private from 80 to 90 and
      // leaves the public at 65.
      vars.assign("width", Value::integer(90));  // assigns the visible private
      vars.assign("CALLEES", Value::integer(1));
    }
    EXPECT_EQ(vars.find("WIDTH")->num(), 90);
    EXPECT_FALSE(vars.exists("CALLEES"));
    EXPECT_TRUE(vars.exists("NEWONE"));
  }
  EXPECT_EQ(vars.find("WIDTH"), outer);  // the reference stayed valid
  EXPECT_EQ(vars.find("WIDTH")->num(), 65);
  EXPECT_FALSE(vars.exists("NEWONE"));
}

// Without an open Scope, assign makes a public, so the later assignment inside the routine finds
// it and its value outlives the routine.
TEST(MemVars, AssignAtTheOutermostLevelCreatesAPublic) {
  MemVars vars;
  vars.assign("QUERY_EXP", Value::chr("  "));
  {
    MemVars::Scope routine(vars);
    vars.assign("QUERY_EXP", Value::chr("  (A=1)"));
  }
  EXPECT_EQ(vars.find("QUERY_EXP")->str(), "  (A=1)");
}

TEST(MemVars, ReleaseRemovesTheVisibleVariable) {
  MemVars vars;
  vars.declarePublic("COLOUR") = Value::chr("W/N");
  {
    MemVars::Scope routine(vars);
    vars.declarePrivate("COLOUR") = Value::chr("private");
    // One release takes away one layer: first the private, which uncovers the public, then the
    // public itself, even from inside a routine.
    vars.release("COLOUR");
    EXPECT_EQ(vars.find("COLOUR")->str(), "W/N");
    vars.release("COLOUR");
    EXPECT_FALSE(vars.exists("COLOUR"));
    vars.release("COLOUR");  // nothing left: no effect
  }
  EXPECT_FALSE(vars.exists("COLOUR"));
}

TEST(MemVars, ArraysAreSharedByReference) {
  MemVars vars;
  // Copying an array Value copies a handle, so the 7 stored through the variable shows up in tag.
  // Elements run from 1 to 100; 0 and 101 give null.
  Value tag = Value::array(100);
  vars.assign("TAG", tag);
  *vars.find("TAG")->at(1) = Value::integer(7);
  EXPECT_EQ(tag.at(1)->num(), 7);
  EXPECT_EQ(vars.find("TAG")->size(), 100u);
  EXPECT_EQ(vars.find("TAG")->at(101), nullptr);
  EXPECT_EQ(vars.find("TAG")->at(0), nullptr);
}

TEST(MemVars, NamesByWildcardSorted) {
  MemVars vars;
  for (const char* n : {"C_POPCOL", "c_normcol", "XPLODE", "C_HELPCOL"}) vars.declarePublic(n);
  EXPECT_EQ(vars.names("C_*"), (std::vector<std::string>{"C_HELPCOL", "C_NORMCOL", "C_POPCOL"}));
  EXPECT_EQ(vars.names("?PLODE"), (std::vector<std::string>{"XPLODE"}));
  EXPECT_EQ(vars.names().size(), 4u);
}

}  // namespace
}  // namespace qd
