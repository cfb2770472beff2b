#pragma once

// The run state the later steps read: 0 terminal mode, 1 central, 2 web, a module index while downloading,
// -1 installed.
int runState();
void setRunState(int value);
