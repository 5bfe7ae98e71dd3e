#pragma once
#include <QByteArray>
#include <QString>

namespace os {

// Bytes sent to a counter printer as they are, named the way the printer settings name it:
// - a path (with "/"): the device or file, created or replaced; the folders must exist.
//   Each part of the path that does not exist as written is matched ignoring case, since
//   the settings keep the name upper-cased;
// - "LPT1".."LPT9" / "PRN": the parallel or USB printer port /dev/lp<n-1> or /dev/usb/lp<n-1>;
//   "COM1".."COM9": the serial port /dev/ttyS<n-1> or /dev/ttyUSB<n-1>;
// - otherwise a printer queue of the system, sent raw with "lp -d QUEUE -o raw"; a name
//   beginning with "-" is no queue.
// A device or file is opened and written without ever blocking: one that takes no byte for a
// few seconds (a FIFO nobody reads, a serial port held by its flow control) is given up.
// Throws std::runtime_error with a message in Portuguese naming the printer when the name
// maps to nothing or the bytes cannot be written.
void imprimirDireto(const QString &impressora, const QByteArray &bytes);

} // namespace os
