#pragma once

#include <QFileInfo>
#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

namespace kivora {

class AppLogger;
class FileOperations;
class KivoSettingsStore;
namespace platform {
class Clock;
}

// Moves what a download leaves behind in the subfolders of a watch folder to the Trash: the
// leftovers of a folder the watcher has just filed media from, subfolders that hold nothing but
// leftovers, and folders that end up empty. Nothing is deleted outright, a subtitle lying beside
// a video stays, and files directly in a watch folder are never touched. Lives on the main
// thread; every failure ends in a log line.
class SubfolderCleanup
{
public:
    // A subfolder whose tree changed more recently than this is left to the download that is
    // still writing it.
    static constexpr std::chrono::minutes siblingQuietTime {5};

    // All outlive this object.
    SubfolderCleanup(KivoSettingsStore &settings, FileOperations &files, AppLogger &logger,
                     platform::Clock &clock);

    // Names (lower case) of the system files that never keep a folder from counting as empty.
    static const QSet<QString> &ignoredSystemFileNames();

    // Whether either pass may run: subfolder scanning and clean-up both on.
    bool isEnabled() const;

    // Trashes the leftovers of the subfolders a batch filed media from; each one that ends up
    // empty follows when the batch moved its files out of their folder.
    void cleanSubfolders(const QSet<QString> &touchedSubfolders, bool movedOutOfFolder);
    // Cleans the first-level subfolders of `watchFolder` that hold nothing but leftovers, except
    // those in `excluding` and those still being written.
    void cleanSiblingSubfolders(const QString &watchFolder, const QSet<QString> &excluding);

    // Trashes the leftover files of the tree below `directory`, and its nested folders that end
    // up empty when the setting says so; gives how many files went.
    int trashLeftovers(const QString &directory, const QSet<QString> &extensions);
    // True when the tree holds at least one leftover, no other file and no folder holding
    // anything else. Hidden files are not looked at.
    static bool containsOnlyCleanupEligibleFiles(const QString &directory,
                                                 const QSet<QString> &extensions);
    // Trashes the folder, system files and all, when it holds nothing else.
    void trashFolderIfEmpty(const QString &directory);
    // The folder's entries, hidden ones included, without the system files; nothing when it
    // cannot be listed.
    static std::optional<QFileInfoList> contentsIgnoringSystemFiles(const QString &directory);
    // True when the tree holds no regular file but system files.
    static bool isEffectivelyEmpty(const QString &directory);
    // True for a subtitle whose folder also holds a video.
    static bool isSubtitleNextToVideo(const QFileInfo &file, const QFileInfoList &siblings);

private:
    bool changedRecently(const QString &directory) const;

    KivoSettingsStore &m_settings;
    FileOperations &m_files;
    AppLogger &m_logger;
    platform::Clock &m_clock;
};

} // namespace kivora
