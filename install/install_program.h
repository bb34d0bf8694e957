// The installer's entry: greeting, drive probe, catalogue, screens, exit screen.
#pragma once

void InstallMain();
