// Every cache of the interpreter, in one place: what it is keyed by, when an entry stops
// being valid, and who owns it. Nothing here changes what a script sees: a cache only
// remembers what was worked out from a text or where a name was found, and every entry is
// either checked before use or dropped when it could be wrong.
//
// The rule for analyses of texts (TextAnalysis: a text as a value, as arithmetic, as a
// condition, as an if line's object, as a statement, as an assignment target): an analysis
// is worked out from its text alone, so it never becomes wrong. The lines of a loaded
// program own the analyses of their value texts, made when a line first runs, for the
// line's life. Every other text (the phrases a sentence is cut into, the texts a script
// makes while it runs) finds its analysis in one cache, which holds at most its limit of
// texts and is emptied whole when full. Analyses are held by reference count: whoever still
// holds one (a call site, a running statement) keeps it alive after the cache dropped it.
// Term analyses alone are reached through plain pointers while they are evaluated: the
// analyses the cache drops while evaluations run are kept until the outermost evaluation
// returns, or, in a long one, until no running evaluation uses them.
//
// Each cache: key; when an entry stops being valid; owner.
// - LineRecord::Analysis and TargetAnalysis: the line's value text and an assignment's
//   target text (each held, known by its buffer); never invalid; the line.
// - Kvs::analyses_: a text; never invalid, emptied when full; the interpreter. A statement
//   longer than kLongestCachedStatement or an expression longer than
//   kLongestCachedArithmetic is analysed each time instead: the prefixes of one long line
//   of statements would otherwise keep memory growing with the square of its length.
// - TextCache identity slots: a string's buffer and length; valid while the slot holds the
//   string (its buffer can then neither change nor be freed); the analysis cache.
// - VariableScopes shapes: (shape, name) ignoring case; never invalid, emptied when full
//   (ids are never reused); the interpreter.
// - VariableLookupCache, kept by lines, terms, tokens, comparisons and call sites: where a
//   name was found; valid while the procedure table's shape is unchanged and, for a name
//   found outside it, the outer generation (which dropping every lookup also advances) and
//   the program too; whoever keeps it.
// - Variable's number, list separators, item numbers and dictionary index: the variable's
//   Version; until the next write (an append in place carries the separators, and an
//   appended item the item numbers, over to the new version; while the item numbers count a
//   list's items, its separators are carried over only once something asked for them; a
//   dictionary entry written in place, replaced or appended, carries the index over); the
//   variable. The index of a version is built when a key is looked up in it for the
//   kDictionaryIndexAfter-th time (a write of an entry counts for the version it makes), so
//   that a value changed otherwise and read by one key costs no index; its memory stays
//   with the variable until the variable is emptied (a rebuild for a much smaller text gives
//   it back).
// - LineRecord::Handler, DispatchDone, LoopRole, AppendForm, AppendText, Lean, LeanValue,
//   Names: the line; the line's life (a verb table never loses an entry, and a line whose
//   verb falls to a row without a handler is dispatched again, since a module loaded later
//   may bind the row; FreeShape names the one procedure table shape in which the
//   declared names were free, and NameShapes the shapes they made of it: shape ids are
//   never reused, so they stay right); the line.
// - LineRecord::LastSplit*: the work text it split (held) and the particle list; valid
//   while the line still has that buffer and is split for the same particles; the line.
// - TermForm::procedure and bound (a call's procedure and its arguments cut for it): the
//   term; while the versions of the procedure and function tables are unchanged; the
//   term's analysis. A call binds through the term's arguments without holding them: the
//   arguments a term drops for another procedure's are kept (Kvs::retiredBindings_) until
//   the outermost evaluation returns.
// - TermForm::function (the built-in function a term's name names): the term; while the
//   function table's version is unchanged (a bound handler is read at each call); the
//   term's analysis.
// - TermForm::variablesOnly: the compiled arithmetic; never invalid (each name is looked
//   up at each evaluation); the term's analysis.
// - ProcedureInfo::Plan (runtime/body_plan.h), the steps a procedure's body comes down to:
//   the procedure; valid while the programs are the same (RunContext::Generation), each step
//   worked out once its line ran (what a line comes down to never changes after: its handler
//   found it, and the value texts of returns, assignments and if lines are not cut again);
//   made again for other programs only while no call runs by it; the procedure's entry.
//   A step over a frame holds the analyses it reads (a line's own, or the inner text's) and
//   the procedure and arguments a call in it was cut for; the call is taken only while the
//   term still calls that procedure with those arguments (else the frame becomes a table and
//   the term is evaluated as any is).
// - Resource tables by key: table number and key; the process's life (data); static.
//
// Limits. A build with QUILLMOR_TINY_CACHES makes every limit tiny, so that the tests and
// the fuzzer drive each cache past its limit all the time (the sanitizer build does).
#pragma once

#include <QtGlobal>

#include <cstddef>

namespace kvs {

// The longest statement and expression texts whose analyses the cache keeps.
inline constexpr qsizetype kLongestCachedStatement = 1024;
inline constexpr qsizetype kLongestCachedArithmetic = 4096;

// kDictionaryIndexAfter: the keys looked up in one version of a variable's value before its
// dictionary lines are indexed (tiny: the first one, so that every lookup goes through an
// index).
#ifdef QUILLMOR_TINY_CACHES
inline constexpr size_t kAnalysisCacheLimit = 3;
inline constexpr size_t kShapeLimit = 4;
inline constexpr size_t kIdentitySlots = 2;
inline constexpr int kDictionaryIndexAfter = 1;
#else
inline constexpr size_t kAnalysisCacheLimit = 50000;
inline constexpr size_t kShapeLimit = size_t(1) << 16;
inline constexpr size_t kIdentitySlots = 256;
inline constexpr int kDictionaryIndexAfter = 2;
#endif
static_assert(kDictionaryIndexAfter == 1 || kDictionaryIndexAfter == 2,
              "a variable tells only whether a key was looked up in a version before");

} // namespace kvs
