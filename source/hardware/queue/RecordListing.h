// What the record grid reads of the record directory each time the directory
// watcher reports a change. Re-reads of a large card cost only what changed:
// the index is parsed again only when its file changed, and a record file's
// time is read once for as long as the same file keeps its name (record files
// are renamed into place whole and never written after).
#pragma once

#include "queue/RecordFiles.h"

#include <QString>

#include <json/json.h>

#include <ctime>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace Kestrune {

// "records.json" as last read and parsed.
class RecordIndexSnapshot
{
public:
    explicit RecordIndexSnapshot(QString const& directory);

    // Reads the index again when another file stands under its name or the
    // file was written since; false when it is damaged (see RecordIndex::read),
    // which leaves the members as they were.
    bool refresh();
    Json::Value const& members() const { return m_members; }
    RecordIndex const& index() const { return m_index; }

private:
    // The file's identity and its last change: equal stamps, same content.
    struct STAMP
    {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};
    };
    static bool isSame(STAMP const& a, STAMP const& b);

    RecordIndex m_index;
    Json::Value m_members{Json::objectValue};
    STAMP m_stamp;
    bool m_hasStamp = false;
};

// The record files ("*.rec" in any case, not hidden; plain files or links to
// them), most recently written first, from one pass over the directory.
// Records written within the card's time resolution keep the order of their
// names, which carry their creation time.
class RecordFileListing
{
public:
    explicit RecordFileListing(QString const& directory);

    std::vector<std::string> newestFirst();

private:
    struct FILE_TIME
    {
        ino_t inode;
        timespec modified;
        unsigned pass;
    };

    std::string m_directory;
    // The times of the plain files met, by name, with the last pass that met
    // each: those the latest pass did not meet are gone.
    std::unordered_map<std::string, FILE_TIME> m_times;
    unsigned m_pass = 0;
};

} // namespace Kestrune
