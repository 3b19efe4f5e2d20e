#define PCRE2_CODE_UNIT_WIDTH 16
#include "text/regex_engine.h"

#include <pcre2.h>

#include <algorithm>

namespace kvs {
namespace {

// The bounds of the match tried at one place, so that a pattern that backtracks without end
// (nested repeats) stops with an error within a fraction of a second and a bounded amount
// of memory; a whole call is bounded by its budget of steps (Regex::kStepBudget). Set here
// rather than left to the library's build, which may lift them.
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kDepthLimit = 500'000;

// The language's number for a pattern the library does not compile.
int CompileErrorNumber(int code) {
    switch (code) {
    case PCRE2_ERROR_QUANTIFIER_INVALID:
        return kRegexUnexpectedQuantifier;
    case PCRE2_ERROR_MISSING_SQUARE_BRACKET:
        return kRegexExpectedBracket;
    case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS:
        return kRegexExpectedParenthesis;
    case PCRE2_ERROR_CLASS_RANGE_ORDER:
    case PCRE2_ERROR_CLASS_INVALID_RANGE:
        return kRegexInvalidRange;
    default:
        return kRegexSyntaxError;
    }
}

QString LibraryMessage(int code) {
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, sizeof buffer / sizeof buffer[0]);
    if (length < 0) return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), length);
}

// One piece of a replacement text: literal text, a group, or the match and its
// surroundings.
struct ReplacementPiece {
    enum Kind { Literal, Group, Whole, Before, After } kind = Literal;
    QStringView text; // Literal
    int group = 0;    // Group, from 1
};

std::vector<ReplacementPiece> ParseReplacement(QStringView r, int groups) {
    std::vector<ReplacementPiece> pieces;
    qsizetype literalStart = 0;
    auto flush = [&](qsizetype end) {
        if (end > literalStart)
            pieces.push_back(
                {ReplacementPiece::Literal, r.sliced(literalStart, end - literalStart)});
    };
    auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0;
    while (i < r.size()) {
        if (r[i] != u'$' || i + 1 >= r.size()) {
            ++i;
            continue;
        }
        const QChar next = r[i + 1];
        ReplacementPiece piece;
        qsizetype used = 2;
        if (next == u'$') {
            piece = {ReplacementPiece::Literal, r.sliced(i, 1)};
        } else if (next == u'&') {
            piece.kind = ReplacementPiece::Whole;
        } else if (next == u'`') {
            piece.kind = ReplacementPiece::Before;
        } else if (next == u'\'') {
            piece.kind = ReplacementPiece::After;
        } else if (isDigit(next)) {
            const int one = next.unicode() - u'0';
            const int two =
                i + 2 < r.size() && isDigit(r[i + 2]) ? one * 10 + (r[i + 2].unicode() - u'0') : -1;
            if (two >= 1 && two <= groups) {
                piece = {ReplacementPiece::Group, {}, two};
                used = 3;
            } else if (one >= 1 && one <= groups) {
                piece = {ReplacementPiece::Group, {}, one};
            } else {
                ++i;
                continue;
            }
        } else {
            ++i;
            continue;
        }
        flush(i);
        pieces.push_back(piece);
        i += used;
        literalStart = i;
    }
    flush(r.size());
    return pieces;
}

// The first lone surrogate at or after `from` (a high surrogate not followed by a low one,
// or a low one not after a high one), else the end.
qsizetype NextLoneSurrogate(QStringView text, qsizetype from) {
    const qsizetype n = text.size();
    for (qsizetype i = from; i < n; ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate()) continue;
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            ++i; // a pair
            continue;
        }
        return i;
    }
    return n;
}

} // namespace

struct Regex::Impl {
    pcre2_code* code = nullptr;
    int groups = 0;
    bool reference = false;
    // The pattern takes CR LF for one line break (a (*CRLF) start, say).
    bool crlfNewline = false;
    ~Impl() { pcre2_code_free(code); }
};

namespace {

// The searches of one call over one subject, sharing one budget of steps.
class Search {
public:
    // The budget of a call over the subject.
    static qint64 Budget(QStringView subject) {
        return Regex::kStepBudget + Regex::kStepsPerUnit * subject.size();
    }

    // A search that takes its steps from stepsLeft.
    Search(const Regex::Impl& regex, QStringView subject, qint64& stepsLeft)
        : regex_(regex), subject_(subject),
          data_(pcre2_match_data_create_from_pattern(regex.code, nullptr)),
          context_(pcre2_match_context_create(nullptr)) {
        if (context_) {
            pcre2_set_match_limit(context_.get(), kMatchLimit);
            pcre2_set_depth_limit(context_.get(), kDepthLimit);
            pcre2_set_callout(context_.get(), &Search::CountStep, &stepsLeft);
        }
        runEnd_ = regex.reference ? subject.size() : NextLoneSurrogate(subject, 0);
    }

    // The first match at or after offset; rc as the library gives it. A match is read with
    // Read.
    int Find(qsizetype offset) {
        uint32_t options = 0;
        if (!data_ || !context_) return PCRE2_ERROR_NOMEMORY;
        if (offset > subject_.size()) return PCRE2_ERROR_NOMATCH;
        if (regex_.reference) return Run(0, subject_.size(), offset, options);
        // Within the text between lone surrogates the subject is known to be valid; a search
        // starts at a character's start.
        options |= PCRE2_NO_UTF_CHECK;
        if (offset > 0 && offset < subject_.size() && subject_[offset].isLowSurrogate() &&
            subject_[offset - 1].isHighSurrogate())
            ++offset;
        while (runEnd_ < offset)
            NextRun();
        for (;;) {
            const int rc = Run(runStart_, runEnd_, std::max(offset, runStart_), options);
            if (rc != PCRE2_ERROR_NOMATCH || runEnd_ >= subject_.size()) return rc;
            NextRun();
        }
    }

    RegexMatch Read() const {
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data_.get());
        RegexMatch m;
        m.start = base_ + qsizetype(ov[0]);
        m.length = qsizetype(ov[1] - ov[0]);
        const auto pairs = int(pcre2_get_ovector_count(data_.get()));
        m.groups.reserve(size_t(regex_.groups));
        for (int i = 1; i <= regex_.groups; ++i) {
            if (i >= pairs || ov[2 * i] == PCRE2_UNSET)
                m.groups.emplace_back(-1, 0);
            else
                m.groups.emplace_back(base_ + qsizetype(ov[2 * i]),
                                      qsizetype(ov[2 * i + 1] - ov[2 * i]));
        }
        return m;
    }

    // The next match of a global search; nothing at the end or when the engine gave up
    // (errorNumber set).
    std::optional<RegexMatch> Next(int* errorNumber) {
        if (done_) return std::nullopt;
        if (emptyAt_ >= 0) {
            // After an empty match the search goes on one character further, as the
            // language's global searches always have: "x*|b" replaced in "abc" by "-" gives
            // "-a-b-c-".
            const qsizetype at = emptyAt_;
            emptyAt_ = -1;
            if (at >= subject_.size()) {
                done_ = true;
                return std::nullopt;
            }
            offset_ = at + CharacterLength(at);
        }
        const int rc = Find(offset_);
        if (rc == PCRE2_ERROR_NOMATCH) {
            done_ = true;
            return std::nullopt;
        }
        if (rc < 0) return Failed(rc, errorNumber);
        return Took(Read());
    }

private:
    struct ContextFree {
        void operator()(pcre2_match_context* c) const { pcre2_match_context_free(c); }
    };
    struct DataFree {
        void operator()(pcre2_match_data* d) const { pcre2_match_data_free(d); }
    };

    // Called by the library before every item of the pattern it tries.
    static int CountStep(pcre2_callout_block*, void* stepsLeft) {
        return --*static_cast<qint64*>(stepsLeft) < 0 ? PCRE2_ERROR_MATCHLIMIT : 0;
    }

    // One search of the text from `start` to `end`, a text of its own whose start is the
    // subject's start only when it starts there (and the same for the end).
    int Run(qsizetype start, qsizetype end, qsizetype offset, uint32_t options) {
        if (start > 0) options |= PCRE2_NOTBOL;
        if (end < subject_.size()) options |= PCRE2_NOTEOL;
        base_ = start;
        return pcre2_match(regex_.code, reinterpret_cast<PCRE2_SPTR>(subject_.utf16() + start),
                           PCRE2_SIZE(end - start), PCRE2_SIZE(offset - start), options,
                           data_.get(), context_.get());
    }

    // The text between the lone surrogate that ends this one and the next.
    void NextRun() {
        runStart_ = runEnd_ + 1;
        runEnd_ = NextLoneSurrogate(subject_, runStart_);
    }

    // The code units of the character at `at`: a surrogate pair is one character, and so is
    // CR LF when the pattern takes it for a line break.
    qsizetype CharacterLength(qsizetype at) const {
        if (at + 1 >= subject_.size()) return 1;
        const QChar c = subject_[at];
        const QChar next = subject_[at + 1];
        if (c.isHighSurrogate() && next.isLowSurrogate()) return 2;
        if (regex_.crlfNewline && c == u'\r' && next == u'\n') return 2;
        return 1;
    }

    std::optional<RegexMatch> Took(RegexMatch m) {
        offset_ = m.start + m.length;
        if (m.length == 0) emptyAt_ = offset_;
        return m;
    }

    std::optional<RegexMatch> Failed(int rc, int* errorNumber) {
        done_ = true;
        if (errorNumber) *errorNumber = kRegexMatchErrorBase - rc;
        return std::nullopt;
    }

    const Regex::Impl& regex_;
    QStringView subject_;
    std::unique_ptr<pcre2_match_data, DataFree> data_;
    std::unique_ptr<pcre2_match_context, ContextFree> context_;
    // The text between lone surrogates the search is in: [runStart_, runEnd_).
    qsizetype runStart_ = 0;
    qsizetype runEnd_ = 0;
    // Where the library's subject started in the last search.
    qsizetype base_ = 0;
    // The global search: where the next search starts, and the place of an empty match
    // just taken (-1 for none).
    qsizetype offset_ = 0;
    qsizetype emptyAt_ = -1;
    bool done_ = false;
};

// Gives emit, in order, the pieces of text the subject with its first match (every match
// when global) replaced is made of, until emit returns false. Sets error when the engine
// gives a match up.
template <typename Emit>
void Replaced(const Regex::Impl& regex, QStringView subject,
              const std::vector<ReplacementPiece>& pieces, bool global, qint64& stepsLeft,
              int* error, Emit emit) {
    Search search(regex, subject, stepsLeft);
    qsizetype copied = 0; // the subject is given up to here
    while (auto m = search.Next(error)) {
        if (!emit(subject.sliced(copied, m->start - copied))) return;
        for (const ReplacementPiece& p : pieces) {
            QStringView text;
            switch (p.kind) {
            case ReplacementPiece::Literal:
                text = p.text;
                break;
            case ReplacementPiece::Group: {
                const auto& [start, length] = m->groups[size_t(p.group - 1)];
                if (start >= 0) text = subject.sliced(start, length);
                break;
            }
            case ReplacementPiece::Whole:
                text = subject.sliced(m->start, m->length);
                break;
            case ReplacementPiece::Before:
                text = subject.first(m->start);
                break;
            case ReplacementPiece::After:
                text = subject.sliced(m->start + m->length);
                break;
            }
            if (!emit(text)) return;
        }
        copied = m->start + m->length;
        if (!global) break;
    }
    if (!*error) emit(subject.sliced(copied));
}

} // namespace

Regex::~Regex() = default;

std::unique_ptr<Regex> Regex::Compile(const QString& pattern, Options options, int* errorNumber,
                                      QString* description) {
    // Every item of the pattern calls out, so that the steps of a call can be counted.
    uint32_t flags = PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS |
                     PCRE2_MATCH_UNSET_BACKREF | PCRE2_AUTO_CALLOUT;
    if (options.reference) flags |= PCRE2_MATCH_INVALID_UTF;
    if (options.ignoreCase) flags |= PCRE2_CASELESS;
    if (options.multiline) flags = (flags & ~PCRE2_DOLLAR_ENDONLY) | PCRE2_MULTILINE;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()),
                                     PCRE2_SIZE(pattern.size()), flags, &error, &offset, nullptr);
    if (!code) {
        if (errorNumber) *errorNumber = CompileErrorNumber(error);
        if (description) *description = LibraryMessage(error);
        return nullptr;
    }
    if (errorNumber) *errorNumber = 0;
    std::unique_ptr<Regex> regex(new Regex);
    regex->impl_ = std::make_unique<Impl>();
    Impl& impl = *regex->impl_;
    impl.code = code;
    impl.reference = options.reference;
    uint32_t captures = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    impl.groups = int(captures);
    uint32_t newline = 0;
    pcre2_pattern_info(code, PCRE2_INFO_NEWLINE, &newline);
    impl.crlfNewline = newline == PCRE2_NEWLINE_CRLF || newline == PCRE2_NEWLINE_ANY ||
                       newline == PCRE2_NEWLINE_ANYCRLF;
    return regex;
}

QString Regex::MatchErrorDescription(int errorNumber) {
    return LibraryMessage(kRegexMatchErrorBase - errorNumber);
}

int Regex::GroupCount() const {
    return impl_->groups;
}

std::optional<RegexMatch> Regex::Match(QStringView subject, qsizetype offset,
                                       int* errorNumber) const {
    if (errorNumber) *errorNumber = 0;
    if (offset < 0 || offset > subject.size()) return std::nullopt;
    qint64 steps = Search::Budget(subject);
    Search search(*impl_, subject, steps);
    const int rc = search.Find(offset);
    if (rc < 0) {
        if (rc != PCRE2_ERROR_NOMATCH && errorNumber) *errorNumber = kRegexMatchErrorBase - rc;
        return std::nullopt;
    }
    return search.Read();
}

std::vector<RegexMatch> Regex::MatchAll(QStringView subject, int* errorNumber) const {
    if (errorNumber) *errorNumber = 0;
    std::vector<RegexMatch> all;
    qint64 steps = Search::Budget(subject);
    Search search(*impl_, subject, steps);
    while (auto m = search.Next(errorNumber))
        all.push_back(std::move(*m));
    if (errorNumber && *errorNumber) all.clear();
    return all;
}

std::optional<QString> Regex::Replace(QStringView subject, QStringView replacement, bool global,
                                      qsizetype maxLength, int* errorNumber) const {
    int error = 0;
    const std::vector<ReplacementPiece> pieces = ParseReplacement(replacement, impl_->groups);
    qint64 steps = Search::Budget(subject);
    // The text before or after each match can make a result that grows with the square of
    // the subject: its length is found first, so that no such text is built in vain.
    const bool surroundings = std::any_of(pieces.begin(), pieces.end(), [](const auto& p) {
        return p.kind == ReplacementPiece::Before || p.kind == ReplacementPiece::After;
    });
    if (surroundings) {
        qint64 length = 0;
        Replaced(*impl_, subject, pieces, global, steps, &error, [&](QStringView text) {
            length += text.size();
            return length <= maxLength;
        });
        if (!error && length > maxLength) error = kRegexResultTooLong;
    }
    QString out;
    if (!error)
        Replaced(*impl_, subject, pieces, global, steps, &error, [&](QStringView text) {
            if (text.size() > maxLength - out.size()) {
                error = kRegexResultTooLong;
                return false;
            }
            out.append(text);
            return true;
        });
    if (errorNumber) *errorNumber = error;
    if (error) return std::nullopt;
    return out;
}

} // namespace kvs
