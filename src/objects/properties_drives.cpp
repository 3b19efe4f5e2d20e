// The properties of folder lists and drive lists, and the information of a mounted file
// system by the member names that its Japanese names translate to.
#include "objects/property_table.h"
#include "resources/resource_lookup.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QStorageInfo>

using namespace Qt::StringLiterals;

namespace kvs::props {

namespace {

constexpr int kDriveNames = 105;

// ---- Folder lists (QListWidget of the folders in a folder) and drive lists (mounts)
QString RdFolder(PropCtx& c) {
    return c.widget->property("kvsFolder").toString();
}
void WrFolder(PropCtx& c) {
    const QString path = QDir::cleanPath(QString(c.Value()).replace(u'\\', u'/'));
    if (!QFileInfo(path).isDir()) return;
    FillFolderList(static_cast<QListWidget*>(c.widget), path);
}
QString RdDrive(PropCtx& c) {
    return static_cast<QComboBox*>(c.widget)->currentText();
}
void WrDrive(PropCtx& c) {
    auto* b = static_cast<QComboBox*>(c.widget);
    const int at = b->findText(c.Value());
    if (at >= 0) b->setCurrentIndex(at);
}
constexpr PropRow kFolderRows[] = {
    {u"個数", RdCount, nullptr}, {u"番号", RdIndex, WrIndex}, {u"フォルダ", RdFolder, WrFolder}};
constexpr PropRow kDriveRows[] = {
    {u"個数", RdCount, nullptr}, {u"番号", RdIndex, WrIndex}, {u"ドライブ", RdDrive, WrDrive}};

// ---- Drives: the information of a mounted file system, by the member names that the
// Japanese names translate to.
QStorageInfo DriveOf(PropCtx& c) {
    return QStorageInfo(c.object.object->property("kvsPath").toString());
}
QString RdTotalSize(PropCtx& c) {
    return QString::number(DriveOf(c).bytesTotal());
}
QString RdFreeSpace(PropCtx& c) {
    return QString::number(DriveOf(c).bytesAvailable());
}
QString RdVolumeName(PropCtx& c) {
    return DriveOf(c).name();
}
QString RdFileSystem(PropCtx& c) {
    return QString::fromUtf8(DriveOf(c).fileSystemType());
}
QString RdIsReady(PropCtx& c) {
    return Flag(DriveOf(c).isReady());
}
QString RdDriveLetter(PropCtx& c) {
    return DriveOf(c).rootPath();
}
QString RdDriveType(PropCtx& c) {
    // 1 removable, 2 fixed, 3 network, 4 optical, 5 memory
    const QByteArray type = DriveOf(c).fileSystemType();
    if (type.startsWith("nfs") || type == "cifs" || type == "smb3" || type.startsWith("fuse.sshfs"))
        return QStringLiteral("3");
    if (type == "iso9660" || type == "udf") return QStringLiteral("4");
    if (type == "tmpfs" || type == "ramfs") return QStringLiteral("5");
    if (type == "vfat" || type == "exfat") return QStringLiteral("1");
    return QStringLiteral("2");
}
constexpr PropRow kDriveInfoRows[] = {
    {u"TotalSize", RdTotalSize, nullptr},   {u"FreeSpace", RdFreeSpace, nullptr},
    {u"VolumeName", RdVolumeName, nullptr}, {u"FileSystem", RdFileSystem, nullptr},
    {u"IsReady", RdIsReady, nullptr},       {u"DriveLetter", RdDriveLetter, nullptr},
    {u"DriveType", RdDriveType, nullptr},
};

} // namespace

std::span<const PropRow> FolderListProperties() {
    return kFolderRows;
}

std::span<const PropRow> DriveListProperties() {
    return kDriveRows;
}

std::span<const PropRow> DriveInfoProperties() {
    return kDriveInfoRows;
}

QString DriveMemberName(const QString& name) {
    const QString member = LookupResource(kDriveNames, name);
    return member.isEmpty() ? name : member;
}

} // namespace kvs::props

namespace kvs {

void FillFolderList(QListWidget* list, const QString& path) {
    list->setProperty("kvsFolder", path);
    list->clear();
    for (const QString& name : QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        list->addItem(name);
}

} // namespace kvs
