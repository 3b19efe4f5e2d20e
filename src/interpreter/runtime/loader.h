// Loading a script: reading the file, removing comments without changing the line
// numbering, joining continued lines, checking parentheses and classifying every line.
#pragma once

#include "model/records.h"
#include "text/script_files.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kvs {

class Kvs;

// Turns a script text into line records: one per physical line. Problems are reported
// through the interpreter; a comment without its end gives an empty program.
std::vector<LineRecord> LoadProgramText(const QString& text, Kvs& kvs);

// Comment removal, continuation and the parenthesis check, in place.
void PreprocessLines(QStringList& lines, Kvs& kvs);

} // namespace kvs
