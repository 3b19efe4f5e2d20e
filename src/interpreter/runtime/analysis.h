// Sentence analysis: classifying lines, splitting sentences at their particles and ordering
// call arguments (comma lists are cut by text/list_values.h). Nothing is evaluated here.
#pragma once

#include "model/records.h"
#include "text/list_values.h"

#include <QString>
#include <QStringList>

namespace kvs {

// Classifies one line (rules in order: header, end, label, if, several statements,
// assignment, command) and fills the record. settings decides setting assignments.
LineRecord ParseLine(const QString& text, const SettingTable& settings);

// Marks the particles of the list in the line's WorkText (last occurrence outside
// brackets, one followed by "、" preferred), fills Verb, Object, Target and Arguments and
// returns the pieces in sentence order (phrases at even, particles at odd positions).
const QStringList& SplitByParticles(LineRecord& line, const QStringList& particles);
// Re-reads the already marked WorkText for the particles, without marking anything.
QStringList ReadMarkedArguments(LineRecord& line, const QStringList& particles);

// Matches a call's argument text to a particle list (particle order) or, when fewer
// particles than count are found, cuts it at top-level commas (position order).
QStringList OrderArgumentsByParticles(const QString& text, const QStringList& particles, int count);

// Whether evaluation resolves the text as a plain name (a variable of that name, when
// there is one): not empty, not a number, and without brackets, quotes, blanks, "の",
// concatenation or operators.
bool IsPlainName(const QString& text);
// The same for the name a lookup cache is kept for, worked out once.
inline bool IsPlainNameOf(const QString& text, VariableLookupCache* cache) {
    if (!cache) return IsPlainName(text);
    if (cache->plain < 0) cache->plain = IsPlainName(text) ? 1 : 0;
    return cache->plain == 1;
}

} // namespace kvs
