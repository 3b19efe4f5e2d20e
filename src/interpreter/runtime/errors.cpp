// Error reporting, the resource tables' lookups and the colour words.
#include "resources/resource_lookup.h"

#include "model/entry_table.h"

#include "resources/resource_tables.h"
#include "runtime/kvs.h"
#include "text/numerics.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

namespace kvs {

// Reads the value with name table 0, then maps a colour name (also with 色 or いろ dropped) through
// the resource table. The result is read as "&h" with eight digits, "&h" with digit pairs, "#" and
// a number, or a plain number. Anything unreadable gives 0.
quint32 Kvs::ParseColour(const QString& text) {
    const int savedTable = ActiveNameTable;
    // With table 0, EvaluateTerm resolves no names through a resource table while the value is
    // read.
    ActiveNameTable = 0;
    QString value = EvaluateValue(text);
    ActiveNameTable = savedTable;
    if (!num::IsNumeric(value)) {
        if (HasResource(res::kColourNames, value)) {
            value = LookupResource(res::kColourNames, value);
        } else {
            QString stem;
            // For example, "赤色" tries the stem "赤" when the full word is not a colour name.
            if (value.endsWith(u"色"))
                stem = value.chopped(1);
            else if (value.endsWith(u"いろ"))
                stem = value.chopped(2);
            if (!stem.isEmpty() && HasResource(res::kColourNames, stem))
                value = LookupResource(res::kColourNames, stem);
        }
    }
    value = TrimBlanks(value);
    if (value.startsWith(u"&h", Qt::CaseInsensitive)) {
        bool ok = false;
        // "&h" with exactly eight hex digits is read as one 32-bit value, used as it is.
        if (value.size() == 10) {
            const quint32 v = value.mid(2).toUInt(&ok, 16);
            return ok ? v : 0;
        }
        // Each pair of hex digits is one byte, with the first pair lowest, so "&hFF8000" gives
        // 0x0080FF. A missing or bad pair counts as 0.
        const auto component = [&](int at) {
            bool fine = false;
            const uint c = value.mid(at, 2).toUInt(&fine, 16);
            return fine ? quint32(c & 0xFF) : 0u;
        };
        return component(2) | component(4) << 8 | component(6) << 16;
    }
    if (value.startsWith(u'#')) {
        // The number after "#" is used directly, without ColourFromNumber.
        const auto n = num::ToInt64(num::ToNumber(value.mid(1)));
        return n ? quint32(*n) : 0;
    }
    const auto n = num::ParseNumber(value);
    if (!n) return 0;
    const auto whole = num::ToInt64(*n);
    return whole ? ColourFromNumber(*whole) : 0;
}

// Uses the current program's file name when it has one, else CurrentFileName. Only the file part
// is kept, without folders.
QString Kvs::LocationName() const {
    if (const ProgramRecord* program =
            CurrentProgram > 0 ? Context.ProgramAt(CurrentProgram) : nullptr)
        if (!program->FileName.isEmpty()) return QFileInfo(program->FileName).fileName();
    return QFileInfo(CurrentFileName).fileName();
}

int Kvs::ReportError(msg::Id id, int icon, const QString& replacement, const QString& word,
                     int line) {
    return ShowError(msg::Text(id), msg::Number(id), icon, replacement, word, line);
}

int Kvs::ReportFilledError(msg::Id id, int icon, std::initializer_list<QStringView> inserts) {
    return ShowError(msg::Filled(id, inserts), msg::Number(id), icon, QString(), QString(), -1);
}

// A numbered message comes from the resource table. Every overload ends in ShowError.
int Kvs::ReportError(int number, int icon, const QString& replacement, const QString& word,
                     int line) {
    return ReportErrorText(LookupResource(res::kMessages, QString::number(number)), number, icon,
                           replacement, word, line);
}

int Kvs::ReportErrorText(const QString& text, int number, int icon, const QString& replacement,
                         const QString& word, int line) {
    return ShowError(text, number, icon, replacement, word, line);
}

// Records the message in Error, adds a location header outside executable mode, then acts by
// Error.Mode. Returns the message box's answer, or 0 when nothing was asked.
int Kvs::ShowError(const QString& message, int number, int buttons, const QString& replacement,
                   const QString& word, int line) {
    // Once the user has ended the run, errors are neither recorded nor shown.
    if (RunState == kEndedByUser) return 0;
    QString text = message;
    // The two characters "\n" become CRLF, "%1" becomes replacement, and "%d" is removed.
    text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    text.replace(QStringLiteral("%1"), replacement);
    text.replace(QStringLiteral("%d"), QString());
    Error.Message = text;
    Error.Number = qint16(number);
    QString shown = text;
    if (RunMode != kRunModeExecutable) {
        QString header;
        // -1 uses the current line, counted from 1, with the location. kNoLine gives the location
        // only. Any other number is used as given, without a location.
        if (line == -1) {
            Error.Line = CurrentLine + 1;
            Error.Location = LocationName();
            header = QStringLiteral("［") + Error.Location + QStringLiteral(" ") +
                     QString::number(Error.Line) + QStringLiteral("行目") +
                     QStringLiteral(" エラー番号") + QString::number(number) + QStringLiteral("］");
        } else if (line == kNoLine) {
            Error.Line = 0;
            Error.Location = LocationName();
            header = QStringLiteral("［") + Error.Location + QStringLiteral(" エラー番号") +
                     QString::number(number) + QStringLiteral("］");
        } else {
            Error.Line = line;
            header = QStringLiteral("［") + QString::number(line) + QStringLiteral("行目") +
                     QStringLiteral(" エラー番号") + QString::number(number) + QStringLiteral("］");
        }
        shown = text + QStringLiteral("\r\n") + header;
    }
    // While a stop is pending, the error is recorded but nothing is shown.
    if (RunState == kRunning && StopRequested) return 0;

    int answer = 0;
    switch (Error.Mode) {
    case kErrorShow:
    case kErrorContinue: {
        if (Error.Mode == kErrorShow) {
            Error.Word = word.isEmpty() ? replacement : word;
            // kErrorShow differs from kErrorContinue only by storing the word and adding one to
            // the buttons value.
            buttons += 1;
        }
        if (RunMode == kRunModeEditor && AdvancedErrors && host_) {
            // The host shows the error and answers for the box.
            RaiseHostEvent(2, QStringLiteral("エラー"), shown);
            answer = int(num::ToNumber(RaiseHostEvent(0, QStringLiteral("エラー"), QString())));
        } else {
            answer =
                Desktop().MessageBox(shown, buttons, ProgramTitle, DesktopService::BoxKind::Error);
        }
        // Cancel stops the run and sets kEndedByUser, after which ShowError returns at once.
        if (answer == kAnswerCancel) {
            DoStop();
            RunState = kEndedByUser;
        }
        break;
    }
    case kErrorProcedure: {
        // While the error procedure runs, the mode is kErrorContinue, so an error inside it shows
        // a box rather than calling the procedure again.
        Error.Mode = kErrorContinue;
        CallProcedure(Error.ErrorProcedure, QString(), nullptr);
        Error.Mode = kErrorProcedure;
        break;
    }
    case kErrorIgnore:
        break;
    case kErrorReport:
        // Reports go to an editor host; with none attached nothing happens.
        if (RunMode == kRunModeEditor) {
            RaiseHostEvent(2, QStringLiteral("報告"),
                           QStringLiteral("** エラー:") +
                               QDateTime::currentDateTime().toString(u"yyyy/MM/dd HH:mm:ss"));
            RaiseHostEvent(2, QStringLiteral("報告"), shown);
        }
        break;
    default:
        break;
    }
    return answer;
}

// Evaluates with the given name table and restores the previous table afterwards, as ParseColour
// does with table 0.
QString Kvs::EvaluateWithTable(int table, const QString& text) {
    const int saved = ActiveNameTable;
    ActiveNameTable = table;
    const QString value = EvaluateValue(text);
    ActiveNameTable = saved;
    return value;
}

} // namespace kvs
