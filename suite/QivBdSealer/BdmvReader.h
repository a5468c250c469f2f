#pragma once

// Reading an existing Blu-ray folder's structure: the number of titles in its index
// (BDMV/index.bdmv) and the length of its playlists (BDMV/PLAYLIST/nnnnn.mpls). The readers take
// the file's bytes and check every length and offset against them, so a damaged or hostile file
// gives false, never a read outside it.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace QivBdSealer {

// The number of titles the index lists (its first playback and top menu not counted).
bool ReadIndexTitleCount(const std::vector<uint8_t>& bytes, int& titles);
// The playlist's length in milliseconds: the sum of its play items' in-to-out times.
bool ReadPlaylistDuration(const std::vector<uint8_t>& bytes, double& milliseconds);

// What a disc folder holds: its titles and the length of its longest playlist (the main title).
struct BdmvFolderInfo
{
    int titles = 0;
    double longestPlaylistMs = 0;
};
// Reads the folder's BDMV/index.bdmv and every BDMV/PLAYLIST/*.mpls (a damaged playlist is
// skipped); false when there is no readable index. Symbolic links are not followed.
bool ReadBdmvFolder(const std::filesystem::path& disc, BdmvFolderInfo& info);

} // namespace QivBdSealer
