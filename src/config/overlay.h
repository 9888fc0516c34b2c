// Location of the bytes appended to a PE executable (its overlay).
#pragma once

#include <cstddef>
#include <cstdint>

// File offset at which the bytes appended after the last section of a PE
// image begin: PointerToRawData + SizeOfRawData of the last entry of the
// section table (the last entry, not the one that ends furthest; packers
// append after the table's last section).
//
// Works for PE32 and PE32+: the section table is found through the file
// header's SizeOfOptionalHeader (224 for PE32, 240 for PE32+).
//
// The bytes are untrusted. Anything that does not add up yields `size`,
// meaning "nothing appended", and nothing outside [data, data + size) is
// read: a missing "MZ" or "PE\0\0" signature, e_lfanew or the section table
// beyond the end, zero sections, or a last section whose raw data does not
// end inside the file (including a 32-bit pointer + size that wraps).
uint64_t FindOverlayStart(const uint8_t* data, size_t size);
