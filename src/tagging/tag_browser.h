// The tag browser (TAGIT): a full-screen browse of the current table with a
// check-mark column in front, in which the Space bar tags or untags the
// highlighted record. Tags are record numbers kept in the caller's array,
// filled slots first, newest first.
//
// While TAGIT runs, IS_IT_TAG(recno) is registered in the expression engine
// (the mark column's expression calls it); outside TAGIT it answers false.
// The print run tests tags directly with "(ascan(m->tag,recno())>0)".
#pragma once

#include "platform/expr/expr_engine.h"
#include "platform/value/value.h"

namespace qd {

class Runtime;

// TAGIT(tag [, fields [, headings]]): false at once (nothing shown) when tag
// is not an array or no table is open; true after the browse. fields: column texts (its set
// entries, as ALENGTH counts them); headings: their headings (when an array).
// Without fields every field of the table is shown, headed by its name.
bool tagit(Runtime& rt, Value& tag, const Value* fields = nullptr, const Value* headings = nullptr);

// IS_IT_TAG over a tag array (which must outlive it): true when its one
// argument is a number held by a slot. TAGIT registers it over the array it
// was given for the length of the browse.
ProgramFunction isItTagFunction(const ArrayData& tags);

// The tag array's rules, used by TAGIT's key handler.
// True when recno is held by a slot (empty slots never match).
bool isTagged(const ArrayData& tags, double recno);
// Puts recno into slot 1 and moves every other slot one place back (the last
// drops off).
void insertTag(ArrayData& tags, double recno);
// Removes the slot holding recno and moves the slots behind it forward,
// emptying the last one. False when recno was not tagged.
bool removeTag(ArrayData& tags, double recno);

}  // namespace qd
