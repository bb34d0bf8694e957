// The start-menu program's entry: start-up, the menu, shutdown.
#pragma once

void StartMain();
