/*
 * Classifies one script line and, for commands, cuts it at its particles. MarkParticles wraps the
 * last occurrence of each particle outside brackets in kSplitMark, so that splitting at the mark
 * gives phrases at even and particles at odd positions, and ReadPieces turns those pieces into
 * Object, Target, Arguments and Verb. SplitByParticles keeps the result on the LineRecord and
 * marks WorkText in place; ReadMarkedArguments relies on that marking having been done.
 * OrderArgumentsByParticles marks a copy of a call's argument text in the same way, but falls back
 * to comma positions when too few particles are found.
 */
#include "runtime/analysis.h"

#include "runtime/kvs.h"
#include "text/brackets.h"

namespace kvs {
namespace {

const QString kWo = QStringLiteral("を");
const QString kHe = QStringLiteral("へ");
const QString kNi = QStringLiteral("に");
const QString kComma = QStringLiteral("、");

// Built once and returned by reference, so every caller passes the same shared list and
// SplitByParticles can match it by data pointer instead of comparing its strings.
const QStringList& CommandParticles() {
    static const QStringList list{kWo, kHe, kNi};
    return list;
}

// "に" counts as "へ", so a handler whose list holds "へ" also receives a phrase marked with "に".
QStringView NormaliseParticle(QStringView p) {
    return p == kNi ? QStringView(kHe) : p;
}

// True when the particle at pos already has a mark on each side, so the same particle in the list
// is not wrapped twice.
bool IsMarkedAt(const QString& work, qsizetype pos, qsizetype len) {
    return pos > 0 && work[pos - 1] == kSplitMark && pos + len < work.size() &&
           work[pos + len] == kSplitMark;
}

bool StartsWithBlank(QStringView text) {
    return !text.isEmpty() && (text[0] == u'　' || text[0] == u' ');
}

// Fills the line's fields from split pieces; normalises "に" pieces to "へ".
void ReadPieces(LineRecord& line, QStringList& pieces, const QStringList& particles) {
    // One slot per listed particle; a particle missing from the sentence leaves its slot empty.
    line.Arguments = QStringList();
    line.Arguments.resize(particles.size());
    // A sentence whose only particle is "へ" followed by a blank has a verb that ends in
    // it: 右へ　90 has the verb 右へ and the object 90.
    if (pieces.size() == 3 && pieces[1] == kHe && StartsWithBlank(pieces[2])) {
        // TrimBlanks keeps full-width blanks, so leading blanks of both widths are stripped here
        // first.
        QStringView object = pieces[2];
        while (StartsWithBlank(object))
            object = object.mid(1);
        line.Object = TrimBlanks(object).toString();
        line.Verb = TrimBlanks(pieces[0] + kHe);
        return;
    }
    for (qsizetype i = 1; i < pieces.size(); i += 2) {
        QString& piece = pieces[i];
        const QString& before = pieces[i - 1];
        if (piece == kWo) {
            line.Object = TrimBlanks(before);
        } else if (piece == kHe || piece == kNi) {
            line.Target = TrimBlanks(before);
            // The piece is rewritten in place, so the pieces kept by SplitByParticles show "へ"
            // where the text had "に".
            piece = kHe;
        }
        // Every list position whose particle normalises to this one receives the phrase, so a list
        // holding both "に" and "へ" fills both slots.
        for (qsizetype j = 0; j < particles.size(); ++j) {
            if (NormaliseParticle(particles[j]) == piece) line.Arguments[j] = TrimBlanks(before);
        }
    }
    // The text after the last particle is the verb. For 箱を開ける the pieces are 箱, を, 開ける, giving
    // Object 箱 and Verb 開ける.
    if (!pieces.isEmpty()) line.Verb = pieces.back();
}

// Places the marks of the particles into the work text.
void MarkParticles(QString& work, const QStringList& particles) {
    for (const QString& p : particles) {
        if (p.isEmpty()) continue;
        // Each search runs on text already changed by earlier particles, so positions are always
        // read from the current work text.
        qsizetype pos = FindLastOutsideBrackets(work, p + kComma);
        if (pos < 0) pos = FindLastOutsideBrackets(work, p);
        if (pos < 0 || IsMarkedAt(work, pos, p.size())) continue;
        qsizetype restStart = pos + p.size();
        // A "、" directly after the particle is dropped, so it does not lead the next phrase.
        if (restStart < work.size() && work[restStart] == kComma[0]) ++restStart;
        QString marked;
        marked.reserve(work.size() + 2);
        marked.append(QStringView(work).left(pos));
        marked.append(kSplitMark);
        marked.append(p);
        marked.append(kSplitMark);
        marked.append(QStringView(work).mid(restStart));
        work = std::move(marked);
    }
}

} // namespace

// QString's implicit sharing means an identical data pointer and size is the same text. The isNull
// check keeps a never-split record, whose two strings are both null, from matching.
const QStringList& SplitByParticles(LineRecord& line, const QStringList& particles) {
    // Handlers pass the same particle list each time: a shared list is the same list.
    const bool cached = line.LastSplitWork.constData() == line.WorkText.constData() &&
                        line.LastSplitWork.size() == line.WorkText.size() &&
                        !line.LastSplitWork.isNull() &&
                        (line.LastSplitList.constData() == particles.constData() ||
                         line.LastSplitList == particles);
    // The same split of the same text left the same fields: nothing to do.
    if (cached) return line.LastSplitPieces;
    // WorkText gains its marks here; IsMarkedAt stops a later split from marking the same particle
    // again.
    MarkParticles(line.WorkText, particles);
    QStringList pieces = line.WorkText.split(kSplitMark);
    ReadPieces(line, pieces, particles);
    line.LastSplitPieces = pieces; // with "に" normalised
    line.LastSplitList = particles;
    line.LastSplitWork = line.WorkText;
    return line.LastSplitPieces;
}

// Performs no marking and keeps no cache: particles that SplitByParticles did not mark yield empty
// arguments.
QStringList ReadMarkedArguments(LineRecord& line, const QStringList& particles) {
    QStringList pieces = line.WorkText.split(kSplitMark);
    ReadPieces(line, pieces, particles);
    return pieces;
}

LineRecord ParseLine(const QString& text, const SettingTable& settings) {
    LineRecord r;
    r.Text = text;
    r.WorkText = text;
    if (text.isEmpty()) return r;
    // The checks run in order: a header line also holds "は" followed by a blank, so it must be
    // caught before the assignment search.
    if (text.startsWith(u"手順は　")) {
        r.Kind = kProcedureHeader;
        return r;
    }
    if (text == u"終わり") {
        r.Kind = kProcedureEnd;
        return r;
    }
    if (text.endsWith(u'：')) {
        r.Kind = kLabelLine;
        return r;
    }
    if (text.startsWith(u"もし　") || text.startsWith(u"もし ") || text.startsWith(u"もし、")) {
        r.Kind = kIfLine;
        r.Verb = QStringLiteral("もし");
        // mid(3) drops "もし" and its one separator.
        r.Object = text.mid(3);
        return r;
    }
    // A "。" outside brackets makes the line several statements even when it also holds an
    // assignment mark.
    if (FindOutsideBrackets(text, u"。") >= 0) {
        r.Kind = kMultiStatement;
        return r;
    }

    // The assignment mark: "は" followed by a separator, else "＝" (or "=").
    qsizetype mark = -1;
    qsizetype valueStart = -1;
    if (text.contains(u'は')) {
        // "は" counts as the mark only when followed by "、" or a blank; valueStart then skips both
        // characters.
        mark = FindFirstOutsideBrackets(text, kAssignmentBrackets, [&](qsizetype pos) {
            if (text[pos] != u'は' || pos + 1 >= text.size()) return false;
            const QChar next = text[pos + 1];
            return next == u'、' || next == u' ' || next == u'　';
        });
        if (mark >= 0) valueStart = mark + 2;
    }
    if (mark < 0) {
        // One character replaces one, so positions found in the copy are valid in text.
        QString copy = text;
        copy.replace(u'=', u'＝');
        mark = FindOutsideBrackets(copy, u"＝", 0, kAssignmentBrackets);
        if (mark >= 0) valueStart = mark + 1;
    }

    // A "を" outside brackets makes the line a command even when an assignment mark was found.
    if (mark < 0 || FindLastOutsideBrackets(text, kWo) >= 0) {
        r.Kind = kCommandLine;
        const QStringList pieces = SplitByParticles(r, CommandParticles());
        if (pieces.size() == 1) {
            // Without particles the verb ends at the first full-width blank. Only when there is
            // none is a half-width blank used, even one that stands earlier.
            qsizetype blank = text.indexOf(u'　');
            if (blank < 0) blank = text.indexOf(u' ');
            if (blank >= 0) {
                r.Verb = text.left(blank);
                r.Object = TrimBlanks(text.mid(blank + 1));
            } else {
                r.Verb = text;
            }
        }
        r.Verb = TrimBlanks(r.Verb);
        return r;
    }

    r.Verb = TrimBlanks(text.left(mark));
    r.Object = TrimBlanks(text.mid(valueStart));
    // A registered setting name wins; otherwise "の" in the left side marks an object property.
    if (const CommandEntry* setting = settings.Find(r.Verb)) {
        r.Kind = kSettingAssignment;
        r.Handler = setting;
    } else if (r.Verb.contains(u'の')) {
        r.Kind = kPropertyAssignment;
    } else {
        r.Kind = kVariableAssignment;
    }
    return r;
}

QStringList OrderArgumentsByParticles(const QString& text, const QStringList& particles,
                                      int count) {
    QString work = text;
    for (const QString& p : particles) {
        if (p.isEmpty()) continue;
        qsizetype pos = FindLastOutsideBrackets(work, p + kComma);
        if (pos < 0) {
            qsizetype from = -1;
            while (true) {
                // An occurrence followed directly by a mark is one already wrapped, so the search
                // moves on to the text before it.
                pos = FindLastOutsideBrackets(work, p, from);
                if (pos < 0) break;
                const qsizetype after = pos + p.size();
                if (after < work.size() && work[after] == kSplitMark) {
                    if (pos == 0) {
                        pos = -1;
                        break;
                    }
                    from = pos - 1;
                    continue;
                }
                break;
            }
        }
        if (pos < 0) continue;
        work = work.left(pos) + kSplitMark + p + kSplitMark + work.mid(pos + p.size());
    }
    // Each marked particle adds two marks, so this compares count with twice the number of
    // particles found.
    const qsizetype marks = work.count(kSplitMark);
    if (marks < count) return SplitPositionalArguments(text);
    // Remove a "、" directly after each mark, then read the pieces.
    QString cleaned;
    cleaned.reserve(work.size());
    for (qsizetype i = 0; i < work.size(); ++i) {
        // A "、" right after a mark is dropped, as MarkParticles does when it marks.
        if (work[i] == u'、' && i > 0 && work[i - 1] == kSplitMark) continue;
        cleaned.append(work[i]);
    }
    const QStringList pieces = cleaned.split(kSplitMark);
    QStringList out;
    out.resize(particles.size());
    // The output follows the particle list's order, and particles not found give empty strings.
    for (qsizetype i = 1; i < pieces.size(); i += 2) {
        const QStringView piece = NormaliseParticle(pieces[i]);
        for (qsizetype j = 0; j < particles.size(); ++j) {
            if (NormaliseParticle(particles[j]) == piece) out[j] = TrimBlanks(pieces[i - 1]);
        }
    }
    return out;
}

} // namespace kvs
