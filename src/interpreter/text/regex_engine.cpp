#define PCRE2_CODE_UNIT_WIDTH 16
#include "text/regex_engine.h"

#include <pcre2.h>

namespace kvs {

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

std::optional<RegexMatch> Regex::Match(QStringView subject, qsizetype offset) const {
    if (offset < 0 || offset > subject.size()) return std::nullopt;
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
    if (!data) return std::nullopt;
    const int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject.utf16()),
                               PCRE2_SIZE(subject.size()), PCRE2_SIZE(offset), 0, data, nullptr);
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

std::vector<RegexMatch> Regex::MatchAll(QStringView subject) const {
    std::vector<RegexMatch> all;
    qsizetype offset = 0;
    while (offset <= subject.size()) {
        const std::optional<RegexMatch> m = Match(subject, offset);
        if (!m) break;
        all.push_back(*m);
        offset = m->length > 0 ? m->start + m->length : m->start + 1;
    }
    return all;
}

} // namespace kvs
