// libFuzzer target: the input is the bytes of a script file. They are decoded as the loader
// decodes a file, run by an interpreter without a desktop (every box answers its first
// button, every input box is cancelled), and also fed to the numerics, the CP932 codec and
// the list and argument splitters. Any crash, sanitizer report, failed Q_ASSERT or broken
// invariant below (including a run that changes the current folder) is a finding.
//
// A script can name files ("実行", "参照" and file conditions): they are looked up in the
// folder the fuzzer runs in, so run it where no .kvs files lie about (scripts/fuzz does).
#include "core/interpreter.h"
#include "runtime/analysis.h"
#include "text/list_values.h"
#include "text/numerics.h"
#include "text/text_codec.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

// Lines executed per run; keeps every input fast whatever loops it builds.
constexpr quint64 kStepLimit = 2000;
// Lines of the input that go through the numerics one by one.
constexpr qsizetype kNumericLines = 64;

void Fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "fuzz_interpreter: %s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

QString Hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' '));
}

// The folder the fuzzer was started in. libFuzzer writes new inputs and artifacts by the
// paths it was given, which may be relative, so a run must leave the folder as it was.
QString& StartFolder() {
    static QString folder;
    return folder;
}

void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    // Settings the interpreter reads from the user's configuration folder (such as the
    // protection key) come from an empty folder of our own, never from the real one.
    static QTemporaryDir config;
    if (config.isValid()) qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    static int argc = 1;
    static char name[] = "fuzz_interpreter";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
    StartFolder() = QDir::currentPath();
}

// The "待て" verb sleeps for as long as the script asks (there is no way to shorten it from
// outside the core), which would turn ordinary inputs into timeouts. Programs that can
// reach it are not run; the other checks still see them. A verb may be put together by the
// loader, which drops tabs and block comments, so those are removed before looking.
bool MayWait(const QString& text) {
    QString squeezed = text;
    squeezed.remove(u'\t');
    if (squeezed.contains(u"待て") || squeezed.contains(u"まて")) return true;
    if (squeezed.contains(u"/*") && squeezed.contains(u'て') &&
        (squeezed.contains(u'待') || squeezed.contains(u'ま')))
        return true;
    return false;
}

// Numbers: the parser and the test agree, and printed numbers read back unchanged.
void CheckNumber(QStringView text) {
    const bool numeric = kvs::num::IsNumeric(text);
    const std::optional<double> parsed = kvs::num::ParseNumber(text);
    if (parsed && !numeric)
        Fail("ParseNumber accepted a text that IsNumeric rejects", text.toString());
    if (parsed && !std::isfinite(*parsed))
        Fail("ParseNumber gave a non-finite value", text.toString());

    const double leading = kvs::num::LeadingNumber(text);
    const double value = kvs::num::ToNumber(text);
    (void)kvs::num::NarrowDigits(text);
    for (const double v : {parsed.value_or(0.0), leading, value}) {
        (void)kvs::num::ToInt16(v);
        (void)kvs::num::ToInt32(v);
        (void)kvs::num::ToInt64(v);
        (void)kvs::num::SingleToText(float(v));
        const QString printed = kvs::num::NumberToText(v);
        if (!std::isfinite(v)) continue;
        if (!kvs::num::IsNumeric(printed)) Fail("NumberToText printed a non-numeric text", printed);
        // Fifteen significant digits survive a trip through a double for normal numbers;
        // at the top of the range the rounded text may lie beyond the largest double.
        const double magnitude = std::fabs(v);
        if (magnitude != 0 && (magnitude < DBL_MIN || magnitude >= 1e308)) continue;
        const std::optional<double> back = kvs::num::ParseNumber(printed);
        if (!back) Fail("a printed number does not parse", printed);
        const QString again = kvs::num::NumberToText(*back);
        if (again != printed)
            Fail("a printed number changes when read back",
                 printed + QStringLiteral(" -> ") + again);
    }
}

// CP932 keeps every byte string, except where the code page itself holds duplicates: the
// NEC row 13 (lead byte 0x87), the NEC-selected IBM extensions (0xED, 0xEE) and the IBM
// extensions (0xFA-0xFC) share characters with other codes and encode to one of them.
void CheckCp932(const QByteArray& bytes) {
    const QString decoded = kvs::DecodeCp932(bytes);
    const QByteArray encoded = kvs::EncodeCp932(decoded);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0x87 || b == 0xED || b == 0xEE || (b >= 0xFA && b <= 0xFC)) return;
    }
    if (encoded != bytes)
        Fail("CP932 round trip changed the bytes",
             Hex(bytes) + QStringLiteral(" -> ") + Hex(encoded));
}

// The particle lists of the argument ordering; each line uses one, chosen by its number.
const QStringList& ParticleList(qsizetype n) {
    static const QStringList kLists[] = {
        {QStringLiteral("を"), QStringLiteral("に")},
        {QStringLiteral("と"), QStringLiteral("を")},
        {QStringLiteral("から"), QStringLiteral("を")},
        {QStringLiteral("を"), QStringLiteral("で")},
        {QStringLiteral("を"), QStringLiteral("に"), QStringLiteral("で")},
        {QStringLiteral("に"), QStringLiteral("へ"), QStringLiteral("から"),
         QStringLiteral("まで")},
        {},
    };
    return kLists[n % qsizetype(std::size(kLists))];
}

void CheckSplitters(const QString& text, qsizetype n) {
    // The raw list pieces are the text cut at single separator characters.
    const QStringList pieces = kvs::SplitListRaw(text);
    qsizetype total = pieces.size() - 1;
    for (const QString& piece : pieces)
        total += piece.size();
    if (total != text.size()) Fail("SplitListRaw lost or added characters", text);
    (void)kvs::SplitCallArgumentsRaw(text);

    const QStringList& particles = ParticleList(n);
    const int count = int(n % (particles.size() + 1));
    (void)kvs::OrderArgumentsByParticles(text, particles, count);

    for (qsizetype start = 0; start <= text.size();) {
        const qsizetype next = kvs::FindNextSeparator(text, start, true);
        if (next < 0) break;
        if (next < start || next >= text.size()) Fail("FindNextSeparator out of range", text);
        start = next + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    (void)kvs::IsValidUtf8(bytes);
    CheckCp932(bytes);

    const QString text = kvs::DecodeScriptBytes(bytes);
    CheckNumber(text);
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size() && i < kNumericLines; ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r')) line.chop(1);
        CheckNumber(line);
        CheckSplitters(line, i);
    }
    CheckSplitters(text, lines.size());

    if (!MayWait(text)) {
        kvs::Interpreter kvs;
        kvs.SetStepLimit(kStepLimit);
        kvs.Run(text, 0, QString(), false);
        if (QDir::currentPath() != StartFolder())
            Fail("the run changed the current folder", QDir::currentPath());
    }
    return 0;
}
