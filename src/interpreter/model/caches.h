// Every cache of the interpreter, in one place: what it is keyed by, when an entry stops
// being valid, and who owns it. Nothing here changes what a script sees: a cache only
// remembers what was worked out from a text or where a name was found, and every entry is
// either checked before use or dropped when it could be wrong.
//
// The rule for analyses of texts (terms, arithmetic, comparisons, if lines, statements):
// an analysis is worked out from its text alone, so it never becomes wrong; it is only
// dropped to bound memory. A text cache holds at most its limit of entries and is emptied
// whole when it is full. Entries are held by reference count: whoever still holds one (a
// program line, a call site, a running statement) keeps it alive after the cache dropped
// it. Term analyses alone are reached through plain pointers while they are evaluated:
// those the cache drops while evaluations run are kept until the outermost evaluation
// returns, or, in a long one, until no running evaluation uses them.
//
// | cache                              | key                        | valid while / dropped | owner
// |
// |------------------------------------|----------------------------|------------------------------|------------|
// | Kvs::termCache_                    | a term's text              | always; emptied when full |
// Kvs        | | Kvs::arithmeticCache_              | an expression's text       | always; emptied
// when full    | Kvs        | | Kvs::comparisonCache_              | a condition's text         |
// always; emptied when full    | Kvs        | | Kvs::ifCache_                      | an if line's
// text          | always; emptied when full    | Kvs        | | Kvs::statementCache_ | a
// statement's text         | always; emptied when full    | Kvs        | | Kvs::indexedTargets_ |
// an assignment target text  | always; not added when full  | Kvs        | | TextCache identity
// slots           | a string's buffer + length | while the slot holds the     | each cache | | | |
// string (its buffer can then  |            | |                                    | | neither
// change nor be freed) |            | | VariableScopes shapes              | (shape, name) ignoring
// case| always; emptied when full,   | Kvs        | |                                    | | ids
// never reused             |            | | VariableLookupCache (in lines,     | the name it was
// made for   | lookup epoch, procedure      | its holder | |  terms, tokens, comparisons,       |
// | shape, program, file and     |            | |  call sites)                       | | global
// generations unchanged |            | | Variable number / separators       | the variable's
// Version     | until the next write         | Variable   | | LineRecord::Handler, DispatchDone  |
// the line                   | the line's life (a verb      | the line   | | | | table never loses
// an entry)  |            | | LineRecord::LastSplit*             | WorkText (held) + particles|
// same buffer, same particles  | the line   | | LineRecord::Names, FreeShape       | the line | the
// line's life / the shape  | the line   | | LineRecord::AppendForm, AppendText | the line | the
// line's life              | the line   | | LineRecord::LoopRole               | the line | the
// line's life              | the line   | | TermForm::procedure, bound         | the term |
// procedure table version and  | the term   | |                                    | | function
// count unchanged     |            | | resource tables by key             | table number, key | the
// process's life (data)    | static     |
//
// Limits. A build with QUILLMOR_TINY_CACHES makes every limit tiny, so that the tests and
// the fuzzer drive each cache past its limit all the time (the sanitizer build does).
#pragma once

#include <cstddef>

namespace kvs {

#ifdef QUILLMOR_TINY_CACHES
inline constexpr size_t kAnalysisCacheLimit = 3;
inline constexpr size_t kTermCacheLimit = 3;
inline constexpr size_t kIndexedTargetLimit = 2;
inline constexpr size_t kShapeLimit = 4;
inline constexpr size_t kIdentitySlots = 2;
#else
inline constexpr size_t kAnalysisCacheLimit = 20000;
inline constexpr size_t kTermCacheLimit = 50000;
inline constexpr size_t kIndexedTargetLimit = 20000;
inline constexpr size_t kShapeLimit = size_t(1) << 16;
inline constexpr size_t kIdentitySlots = 256;
#endif

} // namespace kvs
