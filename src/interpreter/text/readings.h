// Readings of Japanese text: the katakana reading of every word, as the morphological
// analyser finds the words with its installed dictionary.
#pragma once

#include <QString>
#include <memory>

namespace kvs {

class ReadingAnalyzer {
public:
    // Opens the analyser; `options` are the analyser's own command-line options (such as
    // "-d folder" for another dictionary), empty for its configured dictionary.
    explicit ReadingAnalyzer(const QString& options = QString());
    ~ReadingAnalyzer();
    ReadingAnalyzer(const ReadingAnalyzer&) = delete;
    ReadingAnalyzer& operator=(const ReadingAnalyzer&) = delete;

    // False when the analyser or its dictionary could not be opened.
    bool IsOpen() const;
    // Why it could not be opened.
    QString Error() const;
    // The reading of a text: each word the dictionary knows by its reading in katakana,
    // other words as written; blanks between words are left out. Empty when not open.
    QString Reading(const QString& text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The analyser shared by the interpreter, opened on first use.
ReadingAnalyzer& SharedReadingAnalyzer();

} // namespace kvs
