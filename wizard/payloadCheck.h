// The embedded payload checked against the layout and checksums that the build recorded.
#pragma once

struct PayloadFile;

// The index of the first file whose chunks do not add up to its stream or whose stream does
// not have its recorded CRC-32; -1 when every file is intact.
int firstDamagedPayloadFile(const PayloadFile* files, int count);
