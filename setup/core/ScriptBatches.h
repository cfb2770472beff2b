#pragma once

#include <QList>
#include <QStringList>

// The batches of a script whose batches are each ended by a "GO" line. A line ends a batch when, with blanks
// and control characters taken off both ends, it reads "GO" in upper case; "go" and "Go" are ordinary lines
// that go into the batch. The "GO" lines themselves are never sent, the lines of a batch stay unchanged, a
// batch of blank lines only is nothing to send, and lines after the last "GO" line are not run.
QList<QStringList> scriptBatches(const QStringList& lines);
