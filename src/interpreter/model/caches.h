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
// Each cache: key; when an entry stops being valid; owner.
// - Kvs::termCache_, arithmeticCache_, comparisonCache_, ifCache_, statementCache_: the
//   text of a term, an expression, a condition, an if line, a statement; never invalid,
//   emptied when full; the interpreter.
// - Kvs::indexedTargets_: an assignment target's text; never invalid, nothing added when
//   full; the interpreter.
// - TextCache identity slots: a string's buffer and length; valid while the slot holds the
//   string (its buffer can then neither change nor be freed); each text cache.
// - VariableScopes shapes: (shape, name) ignoring case; never invalid, emptied when full
//   (ids are never reused); the interpreter.
// - VariableLookupCache, kept by lines, terms, tokens, comparisons and call sites: where a
//   name was found; valid while the lookup epoch, the outer generation, the program and
//   the procedure table's shape are unchanged; whoever keeps it.
// - Variable's number and list separators: the variable's Version; until the next write;
//   the variable.
// - LineRecord::Handler, DispatchDone, LoopRole, AppendForm, AppendText, Names: the line;
//   the line's life (a verb table never loses an entry; FreeShape names the one procedure
//   table shape in which the declared names were free); the line.
// - LineRecord::LastSplit*: the work text it split (held) and the particle list; valid
//   while the line still has that buffer and is split for the same particles; the line.
// - TermForm::procedure and bound (a call's procedure and its arguments cut for it): the
//   term; while the procedure table's version and the function count are unchanged; the
//   term's analysis.
// - Resource tables by key: table number and key; the process's life (data); static.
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
