#pragma once

#include <QtGlobal>

// Matroska element IDs the reader and its tests need, with their length-marker bits kept, as
// EBMLReader returns them.
namespace kivora::MatroskaElementIds {

inline constexpr quint32 kEBMLHeader = 0x1A45DFA3;
inline constexpr quint32 kSegment = 0x18538067;
inline constexpr quint32 kInfo = 0x1549A966;
inline constexpr quint32 kTimecodeScale = 0x2AD7B1;
inline constexpr quint32 kDuration = 0x4489;
inline constexpr quint32 kTracks = 0x1654AE6B;
inline constexpr quint32 kTrackEntry = 0xAE;
inline constexpr quint32 kTrackNumber = 0xD7;
inline constexpr quint32 kTrackType = 0x83;
inline constexpr quint32 kCodecID = 0x86;
inline constexpr quint32 kLanguage = 0x22B59C;
inline constexpr quint32 kLanguageIETF = 0x22B59D;
inline constexpr quint32 kCodecPrivate = 0x63A2;
inline constexpr quint32 kVideo = 0xE0;
inline constexpr quint32 kPixelWidth = 0xB0;
inline constexpr quint32 kAudio = 0xE1;
inline constexpr quint32 kSamplingFrequency = 0xB5;
inline constexpr quint32 kChannels = 0x9F;
inline constexpr quint32 kBitDepth = 0x6264;
inline constexpr quint32 kCluster = 0x1F43B675;
inline constexpr quint32 kTimestamp = 0xE7;
inline constexpr quint32 kBlockGroup = 0xA0;
inline constexpr quint32 kBlock = 0xA1;
inline constexpr quint32 kBlockDuration = 0x9B;
inline constexpr quint32 kSimpleBlock = 0xA3;
inline constexpr quint32 kVoid = 0xEC;

} // namespace kivora::MatroskaElementIds
