// The program's way of changing drive and directory: any failure ends the program.
#pragma once
#include "platform/text.h"

// Two directory steps, each ending the program with a run-time error report when it fails:
// the first two characters of path (the drive), then the whole path.
void ChangeDriveAndDirectory(TextView path);

// One directory step that ends the program with a run-time error report when it fails.
void DirectoryStepOrFail(TextView path);
