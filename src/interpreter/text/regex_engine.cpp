#define PCRE2_CODE_UNIT_WIDTH 16
#include "text/regex_engine.h"

#include <pcre2.h>

namespace kvs {
namespace {

// The bounds of every match, so that a pattern that backtracks without end (nested
// repeats) stops with an error within a fraction of a second and a bounded amount of
// memory. Set here rather than left to the library's build, which may lift them.
pcre2_match_context* MatchContext() {
    static pcre2_match_context* const context = [] {
        pcre2_match_context* c = pcre2_match_context_create(nullptr);
        if (c) {
            pcre2_set_match_limit(c, 10'000'000);
            pcre2_set_depth_limit(c, 500'000);
        }
        return c;
    }();
    return context;
}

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

struct MatchDataFree {
    void operator()(pcre2_match_data* d) const { pcre2_match_data_free(d); }
};
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataFree>;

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

} // namespace

struct Regex::Impl {
    pcre2_code* code = nullptr;
    int groups = 0;
    ~Impl() { pcre2_code_free(code); }

    // The match at or after offset into `data`; rc as the library gives it.
    int Run(pcre2_match_data* data, QStringView subject, qsizetype offset) const {
        if (!data) return PCRE2_ERROR_NOMEMORY;
        return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.utf16()),
                           PCRE2_SIZE(subject.size()), PCRE2_SIZE(offset), 0, data, MatchContext());
    }

    RegexMatch Read(pcre2_match_data* data) const {
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
        RegexMatch m;
        m.start = qsizetype(ov[0]);
        m.length = qsizetype(ov[1] - ov[0]);
        const auto pairs = int(pcre2_get_ovector_count(data));
        m.groups.reserve(size_t(groups));
        for (int i = 1; i <= groups; ++i) {
            if (i >= pairs || ov[2 * i] == PCRE2_UNSET)
                m.groups.emplace_back(-1, 0);
            else
                m.groups.emplace_back(qsizetype(ov[2 * i]), qsizetype(ov[2 * i + 1] - ov[2 * i]));
        }
        return m;
    }

    // The next match of a global search at offset; advances offset past it (one character
    // past an empty match). Nothing at the end, when there is no further match, or when
    // the engine gave up (errorNumber set).
    std::optional<RegexMatch> Next(pcre2_match_data* data, QStringView subject, qsizetype& offset,
                                   int* errorNumber) const {
        if (offset > subject.size()) return std::nullopt;
        const int rc = Run(data, subject, offset);
        if (rc < 0) {
            if (rc != PCRE2_ERROR_NOMATCH && errorNumber) *errorNumber = kRegexMatchErrorBase - rc;
            return std::nullopt;
        }
        RegexMatch m = Read(data);
        offset = m.start + m.length;
        if (m.length == 0) {
            // Step over a whole character: a surrogate pair is one.
            const bool pair = offset + 1 < subject.size() && subject[offset].isHighSurrogate() &&
                              subject[offset + 1].isLowSurrogate();
            offset += pair ? 2 : 1;
        }
        return m;
    }
};

Regex::~Regex() = default;

std::unique_ptr<Regex> Regex::Compile(const QString& pattern, Options options, int* errorNumber,
                                      QString* description) {
    // Texts may hold lone surrogates: they match as characters of their own.
    uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_BSUX |
                     PCRE2_ALLOW_EMPTY_CLASS | PCRE2_MATCH_UNSET_BACKREF;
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
    regex->impl_->code = code;
    uint32_t captures = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    regex->impl_->groups = int(captures);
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
    const MatchData data(pcre2_match_data_create_from_pattern(impl_->code, nullptr));
    const int rc = impl_->Run(data.get(), subject, offset);
    if (rc < 0) {
        if (rc != PCRE2_ERROR_NOMATCH && errorNumber) *errorNumber = kRegexMatchErrorBase - rc;
        return std::nullopt;
    }
    return impl_->Read(data.get());
}

std::vector<RegexMatch> Regex::MatchAll(QStringView subject, int* errorNumber) const {
    if (errorNumber) *errorNumber = 0;
    std::vector<RegexMatch> all;
    const MatchData data(pcre2_match_data_create_from_pattern(impl_->code, nullptr));
    qsizetype offset = 0;
    while (auto m = impl_->Next(data.get(), subject, offset, errorNumber))
        all.push_back(std::move(*m));
    if (errorNumber && *errorNumber) all.clear();
    return all;
}

std::optional<QString> Regex::Replace(QStringView subject, QStringView replacement, bool global,
                                      int* errorNumber) const {
    int error = 0;
    const std::vector<ReplacementPiece> pieces = ParseReplacement(replacement, impl_->groups);
    const MatchData data(pcre2_match_data_create_from_pattern(impl_->code, nullptr));
    QString out;
    qsizetype copied = 0; // the subject is copied up to here
    qsizetype offset = 0;
    while (auto m = impl_->Next(data.get(), subject, offset, &error)) {
        out.append(subject.sliced(copied, m->start - copied));
        for (const ReplacementPiece& p : pieces) {
            switch (p.kind) {
            case ReplacementPiece::Literal:
                out.append(p.text);
                break;
            case ReplacementPiece::Group: {
                const auto& [start, length] = m->groups[size_t(p.group - 1)];
                if (start >= 0) out.append(subject.sliced(start, length));
                break;
            }
            case ReplacementPiece::Whole:
                out.append(subject.sliced(m->start, m->length));
                break;
            case ReplacementPiece::Before:
                out.append(subject.first(m->start));
                break;
            case ReplacementPiece::After:
                out.append(subject.sliced(m->start + m->length));
                break;
            }
        }
        copied = m->start + m->length;
        if (!global) break;
    }
    if (errorNumber) *errorNumber = error;
    if (error) return std::nullopt;
    out.append(subject.sliced(copied));
    return out;
}

} // namespace kvs
