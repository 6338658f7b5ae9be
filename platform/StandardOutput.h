// The replay driver's output is compared byte for byte on both systems.
#pragma once

// Makes standard output write a line break as the one byte '\n' (Windows'
// C runtime would write CR LF).
void WriteStandardOutputAsBytes();
