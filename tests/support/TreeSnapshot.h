// What a folder tree holds, for tests that check a run left it byte for byte, and the walk
// below a folder that such checks and listings share.
#pragma once

#include "Classes.h"
#include "SysUtils.h"
#include "winutil/folderEntries.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace testfiles {

// Calls visit(relative, entry) for everything below `folder`, a folder before what it
// holds; `relative` is the path below `folder` ("sub\file.txt"). Links and junctions are
// visited but not entered: they may lead out of the tree or round in a circle.
template <class Visit>
void walkTree(const UnicodeString& folder, Visit&& visit, const UnicodeString& relative = UnicodeString())
{
    const UnicodeString here = IncludeTrailingPathDelimiter(folder) + relative;
    for (const FolderEntry& entry : FolderEntries(here)) {
        const UnicodeString path = relative + entry.name;
        visit(path, entry);
        if (entry.isFolder() && !entry.isReparsePoint()) walkTree(folder, visit, path + _D("\\"));
    }
}

// Each path below a folder, relative to it, with its content: a file's bytes, or "<folder>"
// for a folder, whose path ends in "\". An attribute change alone is no change here.
using TreeSnapshot = std::map<std::wstring, std::string>;

inline TreeSnapshot snapshotTree(const UnicodeString& folder)
{
    TreeSnapshot tree;
    walkTree(folder, [&](const UnicodeString& relative, const FolderEntry& entry) {
        if (entry.isFolder()) {
            tree[(relative + _D("\\")).str()] = "<folder>";
        } else {
            std::string bytes;
            tree[relative.str()] = fileio::readAll(IncludeTrailingPathDelimiter(folder) + relative, bytes)
                                       ? bytes
                                       : std::string("<missing>");
        }
    });
    return tree;
}

// The paths whose content differs between two snapshots, or that only one holds: a short
// failure message instead of whole files.
inline std::vector<std::wstring> changedPaths(const TreeSnapshot& before, const TreeSnapshot& after)
{
    std::vector<std::wstring> paths;
    for (const auto& file : before) {
        auto it = after.find(file.first);
        if (it == after.end() || it->second != file.second) paths.push_back(file.first);
    }
    for (const auto& file : after)
        if (!before.count(file.first)) paths.push_back(file.first);
    return paths;
}

}  // namespace testfiles
