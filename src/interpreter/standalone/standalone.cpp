#include "standalone/standalone.h"

#include "resources/messages.h"
#include "text/script_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtNumeric>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kvs {

using namespace Qt::Literals::StringLiterals;

// ---- The info block
//
// The entries' text in UTF-8, each byte mixed with a counter and its bits rotated: enough
// that the file names do not show in a text viewer. Not encryption.

namespace {

constexpr QChar kEntrySeparator = QChar(0x0004);

quint8 InfoKey(qsizetype i) {
    return quint8(0xA7 + 31 * i);
}

quint8 RotateLeft3(quint8 b) {
    return quint8((b << 3) | (b >> 5));
}

quint8 RotateRight3(quint8 b) {
    return quint8((b >> 3) | (b << 5));
}

} // namespace

QByteArray EncodeInfoBlock(const QList<AttachedEntry>& entries) {
    QStringList parts;
    for (const AttachedEntry& entry : entries)
        parts.append(entry.Name + u',' + QString::number(entry.Size));
    QByteArray bytes = parts.join(kEntrySeparator).toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(RotateLeft3(quint8(bytes[i]) ^ InfoKey(i)));
    return bytes;
}

std::optional<QList<AttachedEntry>> DecodeInfoBlock(const QByteArray& block) {
    QByteArray bytes = block;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(RotateRight3(quint8(bytes[i])) ^ InfoKey(i));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    QList<AttachedEntry> entries;
    for (const QString& part : text.split(kEntrySeparator)) {
        const qsizetype comma = part.lastIndexOf(u',');
        if (comma < 0) return std::nullopt;
        const QStringView digits = QStringView(part).mid(comma + 1);
        bool number = !digits.isEmpty();
        for (const QChar c : digits)
            number = number && c >= u'0' && c <= u'9';
        const quint64 size = number ? digits.toULongLong(&number) : 0;
        if (!number) return std::nullopt;
        entries.append({part.left(comma), size});
    }
    return entries;
}

QString AttachedFileName(const QString& entryName) {
    const qsizetype cut = std::max(entryName.lastIndexOf(u'/'), entryName.lastIndexOf(u'\\'));
    const QString name = entryName.mid(cut + 1);
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(QChar(0)))
        return QString();
    return name;
}

bool IsInterpreterName(const QString& programPath) {
    return QFileInfo(programPath).completeBaseName().compare(u"quillmor", Qt::CaseInsensitive) == 0;
}

// ---- The end of the program image

namespace {

bool ReadAt(QFile& file, quint64 offset, void* out, quint64 size) {
    return offset <= quint64(std::numeric_limits<qint64>::max()) && file.seek(qint64(offset)) &&
           file.read(static_cast<char*>(out), qint64(size)) == qint64(size);
}

template <typename Ehdr, typename Phdr, typename Shdr>
quint64 ElfImageEnd(QFile& file, quint64 fileSize) {
    Ehdr header;
    if (!ReadAt(file, 0, &header, sizeof header)) return 0;
    if (header.e_version != EV_CURRENT || header.e_ehsize < sizeof(Ehdr)) return 0;
    quint64 end = header.e_ehsize;
    bool inside = true;
    // Takes in a range of the file; a range that leaves the file fails the check.
    const auto reach = [&](quint64 offset, quint64 count, quint64 unit) {
        quint64 size = 0;
        quint64 last = 0;
        if (qMulOverflow(count, unit, &size) || qAddOverflow(offset, size, &last) ||
            last > fileSize)
            inside = false;
        else
            end = std::max(end, last);
        return inside;
    };

    quint64 sectionCount = header.e_shnum;
    quint64 segmentCount = header.e_phnum;
    if (header.e_shoff != 0) {
        if (header.e_shentsize != sizeof(Shdr)) return 0;
        // More sections or segments than the header's fields hold: the counts are in the
        // first section header.
        if (sectionCount == 0 || segmentCount == PN_XNUM) {
            Shdr first;
            if (!ReadAt(file, header.e_shoff, &first, sizeof first)) return 0;
            if (sectionCount == 0) sectionCount = first.sh_size;
            if (segmentCount == PN_XNUM) segmentCount = first.sh_info;
        }
        if (!reach(header.e_shoff, sectionCount, sizeof(Shdr))) return 0;
        std::vector<Shdr> sections(sectionCount);
        if (!ReadAt(file, header.e_shoff, sections.data(), sectionCount * sizeof(Shdr))) return 0;
        for (const Shdr& section : sections)
            if (section.sh_type != SHT_NOBITS && section.sh_type != SHT_NULL &&
                !reach(section.sh_offset, section.sh_size, 1))
                return 0;
    } else if (sectionCount != 0) {
        return 0;
    }

    if (segmentCount != 0) {
        if (header.e_phentsize != sizeof(Phdr)) return 0;
        if (!reach(header.e_phoff, segmentCount, sizeof(Phdr))) return 0;
        std::vector<Phdr> segments(segmentCount);
        if (!ReadAt(file, header.e_phoff, segments.data(), segmentCount * sizeof(Phdr))) return 0;
        for (const Phdr& segment : segments)
            if (!reach(segment.p_offset, segment.p_filesz, 1)) return 0;
    }
    return end;
}

} // namespace

quint64 ImageEndOffset(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const quint64 fileSize = quint64(file.size());
    unsigned char ident[EI_NIDENT];
    if (!ReadAt(file, 0, ident, EI_NIDENT)) return 0;
    constexpr unsigned char hostData = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB;
    if (std::memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != hostData ||
        ident[EI_VERSION] != EV_CURRENT)
        return 0;
    switch (ident[EI_CLASS]) {
    case ELFCLASS64:
        return ElfImageEnd<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr>(file, fileSize);
    case ELFCLASS32:
        return ElfImageEnd<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr>(file, fileSize);
    default:
        return 0;
    }
}

// ---- Unpacking

namespace {

struct ExtractedFiles {
    QString Folder; // the temporary folder, with a trailing "/"
    QStringList Files;
};

// What was unpacked, and the lock that the unpacking and the removal (also the one of a
// termination signal, on its own thread) hold while they change it or the files.
ExtractedFiles& Extracted() {
    static ExtractedFiles state;
    return state;
}

std::mutex& ExtractedLock() {
    static std::mutex lock;
    return lock;
}

void RemoveExtractedFilesLocked() {
    ExtractedFiles& extracted = Extracted();
    for (const QString& path : std::as_const(extracted.Files))
        QFile::remove(path);
    // The folder is ours alone; anything the script left in it goes too.
    if (!extracted.Folder.isEmpty()) QDir(extracted.Folder).removeRecursively();
    extracted = ExtractedFiles();
    SetUnpackedFolder(QString());
}

// A fresh private folder (mode 0700, name "t" and random letters, trailing "/") in $TMPDIR,
// or in /tmp when $TMPDIR names no folder or one that cannot take it; empty when neither
// works. (The system's temporary path is empty for a $TMPDIR that does not exist: a folder
// made "in" it would land in "/".)
QString MakePrivateFolder(QString* tried) {
    QStringList parents;
    const QString tmpdir = qEnvironmentVariable("TMPDIR");
    if (!tmpdir.isEmpty() && QFileInfo(tmpdir).isDir())
        parents.append(QDir::cleanPath(QFileInfo(tmpdir).absoluteFilePath()));
    if (!parents.contains(u"/tmp"_s)) parents.append(u"/tmp"_s);
    *tried = parents.first();
    for (const QString& parent : std::as_const(parents)) {
        QTemporaryDir folder(parent + u"/tXXXXXX"_s);
        if (!folder.isValid()) continue;
        folder.setAutoRemove(false);
        return folder.path() + u'/';
    }
    return QString();
}

QString SizeFailedMessage() {
    return msg::Text(msg::kAttachedSizeUnreadable) + u'\r' +
           msg::Text(msg::kAttachedFilesNotExtracted);
}

QString DamagedMessage() {
    return msg::Text(msg::kProgramDataDamaged) + u'\r' + msg::Text(msg::kAttachedFilesNotExtracted);
}

QString NotWrittenMessage(const QString& target) {
    return msg::Filled(msg::kAttachedFileNotWritten, {target});
}

constexpr qint64 kCopyPiece = 64 * 1024;

// Copies count bytes; false when the source ends early or the target fails.
// Files are written unbuffered, so that every failed write is seen where it happens (and a
// save file that saw one is never committed), not lost in a flush whose result goes unheard.
constexpr QIODevice::OpenMode kCheckedWrite = QIODevice::WriteOnly | QIODevice::Unbuffered;

bool CopyBytes(QIODevice& from, QIODevice& to, quint64 count) {
    QByteArray buffer(qsizetype(std::min<quint64>(count, kCopyPiece)), Qt::Uninitialized);
    while (count > 0) {
        const qint64 piece = qint64(std::min<quint64>(count, kCopyPiece));
        if (from.read(buffer.data(), piece) != piece) return false;
        if (to.write(buffer.constData(), piece) != piece) return false;
        count -= quint64(piece);
    }
    return true;
}

bool WriteZeros(QIODevice& to, quint64 count) {
    static constexpr char kZeros[4] = {};
    return to.write(kZeros, qint64(count)) == qint64(count);
}

// The offset of the marker at or after `from`, or -1.
qint64 FindMarker(QFile& file, quint64 from) {
    const QByteArray marker(kAttachedDataMarker);
    if (!file.seek(qint64(from))) return -1;
    QByteArray window;
    qint64 windowStart = qint64(from);
    while (true) {
        const QByteArray more = file.read(kCopyPiece);
        if (more.isEmpty()) return -1;
        window += more;
        const qsizetype at = window.indexOf(marker);
        if (at >= 0) return windowStart + at;
        // Keep the tail that could be the start of a marker cut by the piece boundary.
        const qsizetype keep = std::min<qsizetype>(window.size(), marker.size() - 1);
        windowStart += window.size() - keep;
        window = window.right(keep);
    }
}

bool IsComponentName(const QString& name) {
    return name.endsWith(u".so", Qt::CaseInsensitive);
}

} // namespace

std::optional<QString> ExtractAttachedFiles(const QString& programPath, QString* message) {
    const std::lock_guard hold(ExtractedLock());
    RemoveExtractedFilesLocked();
    QString messages;
    const auto fail = [&](const QString& text) -> std::optional<QString> {
        RemoveExtractedFilesLocked();
        if (message) *message = text;
        return std::nullopt;
    };

    const quint64 imageEnd = ImageEndOffset(programPath);
    if (imageEnd == 0) return fail(SizeFailedMessage());
    QFile file(programPath);
    if (!file.open(QIODevice::ReadOnly)) return fail(SizeFailedMessage());
    const quint64 fileSize = quint64(file.size());

    const qint64 marker = FindMarker(file, imageEnd);
    if (marker < 0) return fail(DamagedMessage());
    quint64 at = quint64(marker) + sizeof kAttachedDataMarker - 1;
    uchar lengthBytes[4];
    if (!ReadAt(file, at, lengthBytes, 4)) return fail(DamagedMessage());
    const quint64 length = qFromLittleEndian<quint32>(lengthBytes);
    at += 4;
    if (at + length + PaddingAfterInfoBlock(length) > fileSize) return fail(DamagedMessage());
    QByteArray block(qsizetype(length), Qt::Uninitialized);
    if (!ReadAt(file, at, block.data(), length)) return fail(DamagedMessage());
    at += length + PaddingAfterInfoBlock(length);
    const std::optional<QList<AttachedEntry>> entries = DecodeInfoBlock(block);
    if (!entries || entries->isEmpty()) return fail(DamagedMessage());
    // The script is always in the scrambled form; under any other name its bytes would be
    // run as a plain text.
    const QString scriptName = AttachedFileName(entries->first().Name);
    if (!IsScrambledScriptPath(scriptName)) return fail(DamagedMessage());

    ExtractedFiles& extracted = Extracted();
    QString temporary;
    extracted.Folder = MakePrivateFolder(&temporary);
    if (extracted.Folder.isEmpty()) return fail(NotWrittenMessage(temporary));
    SetUnpackedFolder(extracted.Folder);
    const QString programFolder = QFileInfo(programPath).absolutePath() + u'/';

    for (const AttachedEntry& entry : *entries) {
        const quint64 padding = PaddingAfterFile(entry.Size);
        if (entry.Size > fileSize || at + entry.Size + padding > fileSize)
            return fail(DamagedMessage());
        const quint64 dataStart = at;
        at += entry.Size + padding;
        const QString name = AttachedFileName(entry.Name);
        if (name.isEmpty()) {
            messages += (messages.isEmpty() ? u""_s : u"\r"_s) + NotWrittenMessage(entry.Name);
            continue;
        }
        const bool component = IsComponentName(name);
        const QString target = (component ? programFolder : extracted.Folder) + name;
        bool written = false;
        if (!file.seek(qint64(dataStart))) return fail(DamagedMessage());
        if (component) {
            // A library that was there before is replaced and kept; a new one goes after
            // the run. The replacement is atomic, so that a running program that has the
            // old one loaded is not disturbed.
            if (!QFileInfo::exists(target)) extracted.Files.append(target);
            QSaveFile out(target);
            written = out.open(kCheckedWrite) && CopyBytes(file, out, entry.Size) && out.commit();
        } else {
            if (QFileInfo::exists(target)) QFile::remove(target);
            extracted.Files.append(target);
            QFile out(target);
            written =
                out.open(kCheckedWrite | QIODevice::NewOnly) && CopyBytes(file, out, entry.Size);
            if (!written) out.remove();
        }
        if (!written)
            messages += (messages.isEmpty() ? u""_s : u"\r"_s) + NotWrittenMessage(target);
    }
    if (message) *message = messages;
    return extracted.Folder + scriptName;
}

void RemoveExtractedFiles() {
    const std::lock_guard hold(ExtractedLock());
    RemoveExtractedFilesLocked();
}

// ---- Termination signals
//
// The handler only writes the signal's number into a pipe (write is async-signal-safe); a
// thread waiting on the pipe removes the unpacked files and ends the process by the same
// signal, with its default action, so that the parent sees how it ended. The main thread is
// not interrupted: a script blocked in a read goes on until the process ends.

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

int g_signalPipe[2] = {-1, -1};

void OnTerminationSignal(int signal) {
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(g_signalPipe[1], &number, 1);
    errno = savedErrno;
}

void RemoveAndEndBySignal() {
    unsigned char number = 0;
    ssize_t got = 0;
    do
        got = read(g_signalPipe[0], &number, 1);
    while (got < 0 && errno == EINTR);
    if (got != 1) return;
    const int signal = number;
    // Held until the process ends, so that the main thread cannot unpack anything anew.
    ExtractedLock().lock();
    RemoveExtractedFilesLocked();
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal); // not reached: the default action ends the process
}

} // namespace

bool RemoveExtractedFilesOnSignals() {
    if (g_signalPipe[0] >= 0) return true;
    if (pipe2(g_signalPipe, O_CLOEXEC) != 0) return false;
    // The handler never blocks, however many signals come.
    fcntl(g_signalPipe[1], F_SETFL, fcntl(g_signalPipe[1], F_GETFL) | O_NONBLOCK);
    try {
        std::thread(RemoveAndEndBySignal).detach();
    } catch (const std::system_error&) {
        return false; // the signals keep their default action
    }
    for (const int signal : kTerminationSignals) {
        struct sigaction action {};
        // A signal that whoever started the program chose to ignore stays ignored.
        if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) continue;
        action = {};
        action.sa_handler = OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
    return true;
}

// ---- Packing

bool PackExecutable(const QString& interpreterPath, const QString& scriptPath,
                    const QStringList& files, const QString& outputPath, QString* error) {
    const auto fail = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    if (IsInterpreterName(outputPath))
        return fail(u"\"%1\": under the interpreter's own name a program ignores its attached "
                    u"files; choose another name"_s.arg(outputPath));
    // Writing over an input would read it while it is being replaced, or lose it. Any
    // spelling of the same file counts (relative, through links, hard links).
    QStringList inputs{interpreterPath, ScriptPath(scriptPath)};
    inputs.append(files);
    for (const QString& input : std::as_const(inputs)) {
        std::error_code unreadable; // a path that does not exist is no input
        if (std::filesystem::equivalent(QFile::encodeName(outputPath).toStdString(),
                                        QFile::encodeName(input).toStdString(), unreadable))
            return fail(
                u"\"%1\" is one of the files to pack; choose another output"_s.arg(outputPath));
    }
    const quint64 imageEnd = ImageEndOffset(interpreterPath);
    if (imageEnd == 0)
        return fail(u"\"%1\" is not an ELF program of this machine"_s.arg(interpreterPath));
    const std::optional<QString> script = ReadTextFile(scriptPath);
    if (!script) return fail(u"the script \"%1\" cannot be read"_s.arg(scriptPath));
    const QByteArray scrambled = ScrambleScript(*script);

    QList<AttachedEntry> entries;
    entries.append({QFileInfo(ScriptPath(scriptPath)).completeBaseName() + u".kvx"_s,
                    quint64(scrambled.size())});
    for (const QString& path : files) {
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable())
            return fail(u"the file \"%1\" cannot be read"_s.arg(path));
        const QString name = info.fileName();
        if (AttachedFileName(name) != name || name.contains(kEntrySeparator))
            return fail(u"the file \"%1\" cannot be attached under its name"_s.arg(path));
        for (const AttachedEntry& entry : std::as_const(entries))
            if (entry.Name == name)
                return fail(u"two attached files have the name \"%1\""_s.arg(name));
        entries.append({name, quint64(info.size())});
    }
    const QByteArray block = EncodeInfoBlock(entries);
    if (quint64(block.size()) > std::numeric_limits<quint32>::max())
        return fail(u"the list of attached files is too long"_s);

    QFile image(interpreterPath);
    if (!image.open(QIODevice::ReadOnly))
        return fail(u"\"%1\" cannot be read"_s.arg(interpreterPath));
    QSaveFile out(outputPath);
    if (!out.open(kCheckedWrite))
        return fail(u"\"%1\" cannot be written: %2"_s.arg(outputPath, out.errorString()));
    if (!CopyBytes(image, out, imageEnd))
        return fail(u"\"%1\" cannot be read"_s.arg(interpreterPath));
    uchar length[4];
    qToLittleEndian<quint32>(quint32(block.size()), length);
    out.write(kAttachedDataMarker, sizeof kAttachedDataMarker - 1);
    out.write(reinterpret_cast<const char*>(length), 4);
    out.write(block);
    WriteZeros(out, PaddingAfterInfoBlock(quint64(block.size())));
    out.write(scrambled);
    WriteZeros(out, PaddingAfterFile(quint64(scrambled.size())));
    for (qsizetype i = 0; i < files.size(); ++i) {
        const quint64 size = entries[i + 1].Size;
        QFile in(files[i]);
        if (!in.open(QIODevice::ReadOnly) || !CopyBytes(in, out, size) || !in.atEnd())
            return fail(u"the file \"%1\" could not be read whole (changed while packing?)"_s.arg(
                files[i]));
        WriteZeros(out, PaddingAfterFile(size));
    }
    if (!out.commit())
        return fail(u"\"%1\" cannot be written: %2"_s.arg(outputPath, out.errorString()));
    QFile::setPermissions(outputPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther);
    return true;
}

} // namespace kvs
