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

} // namespace

struct Regex::Impl {
    pcre2_code* code = nullptr;
    ~Impl() { pcre2_code_free(code); }
};

Regex::~Regex() = default;

std::unique_ptr<Regex> Regex::Compile(const QString& pattern, Options options, int* errorNumber) {
    uint32_t flags = PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS |
                     PCRE2_MATCH_UNSET_BACKREF;
    if (options.ignoreCase) flags |= PCRE2_CASELESS;
    if (options.multiline) flags = (flags & ~PCRE2_DOLLAR_ENDONLY) | PCRE2_MULTILINE;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()),
                                     PCRE2_SIZE(pattern.size()), flags, &error, &offset, nullptr);
    if (!code) {
        if (errorNumber) *errorNumber = kRegexSyntaxError;
        return nullptr;
    }
    if (errorNumber) *errorNumber = 0;
    std::unique_ptr<Regex> regex(new Regex);
    regex->impl_ = std::make_unique<Impl>();
    regex->impl_->code = code;
    return regex;
}

std::optional<RegexMatch> Regex::Match(QStringView subject, qsizetype offset,
                                       int* errorNumber) const {
    if (errorNumber) *errorNumber = 0;
    if (offset < 0 || offset > subject.size()) return std::nullopt;
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
    const int rc = !data ? PCRE2_ERROR_NOMEMORY
                         : pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject.utf16()),
                                       PCRE2_SIZE(subject.size()), PCRE2_SIZE(offset), 0, data,
                                       MatchContext());
    if (rc < 0 && rc != PCRE2_ERROR_NOMATCH && errorNumber)
        *errorNumber = kRegexMatchErrorBase - rc;
    std::optional<RegexMatch> result;
    if (rc > 0) {
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
        RegexMatch m;
        m.start = qsizetype(ov[0]);
        m.length = qsizetype(ov[1] - ov[0]);
        const uint32_t pairs = pcre2_get_ovector_count(data);
        uint32_t captures = 0;
        pcre2_pattern_info(impl_->code, PCRE2_INFO_CAPTURECOUNT, &captures);
        for (uint32_t i = 1; i <= captures && i < pairs; ++i) {
            if (ov[2 * i] == PCRE2_UNSET)
                m.groups.emplace_back(-1, 0);
            else
                m.groups.emplace_back(qsizetype(ov[2 * i]), qsizetype(ov[2 * i + 1] - ov[2 * i]));
        }
        result = m;
    }
    pcre2_match_data_free(data);
    return result;
}

std::vector<RegexMatch> Regex::MatchAll(QStringView subject, int* errorNumber) const {
    std::vector<RegexMatch> all;
    qsizetype offset = 0;
    while (offset <= subject.size()) {
        const std::optional<RegexMatch> m = Match(subject, offset, errorNumber);
        if (!m) break;
        all.push_back(*m);
        offset = m->length > 0 ? m->start + m->length : m->start + 1;
    }
    return all;
}

} // namespace kvs
