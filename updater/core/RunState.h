#pragma once

// The run state the later steps read: 0 terminal mode, 1 central, 2 web, a module index while downloading,
// -1 installed.
int runState();
void setRunState(int value);

// Whether an archive of the running web or central road could not be stored: its module is not newer in its
// table, so the installation would otherwise find nothing wrong and report success. Cleared when such a road
// starts.
bool storeFailed();
void noteStoreFailed();
void clearStoreFailed();
