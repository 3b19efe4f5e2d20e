// Loading a script: reading the file, removing comments without changing the line
// numbering, joining continued lines, checking parentheses and classifying every line.
#pragma once

#include "interpreter/records.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kvs {

class Kvs;

// A script path as the user wrote it: "\" is accepted as a folder separator.
QString ScriptPath(const QString& path);

// The whole file as text (encoding detected); nullopt when it cannot be read.
std::optional<QString> ReadTextFile(const QString& path);
// The bytes of a script file (its path as ScriptPath takes it); nothing when it is no
// readable file.
std::optional<QByteArray> ReadScriptBytes(const QString& path);

// Turns a script text into line records: one per physical line. Problems are reported
// through the interpreter; a comment without its end gives an empty program.
std::vector<LineRecord> LoadProgramText(const QString& text, Kvs& kvs);

// Comment removal, continuation and the parenthesis check, in place.
void PreprocessLines(QStringList& lines, Kvs& kvs);

} // namespace kvs
