#pragma once
// Whether a path lies on a removable medium (a memory card, a USB stick, an optical disc), as
// the kernel tells of its block device; in place of the shell's "removable" item attribute.
#include <QString>

// False where it cannot be told (a network share, a path that does not exist, no sysfs).
bool IsOnRemovableMedium(const QString &path);

// The same for a block device such as "/dev/sdb1", read below sysRoot ("/sys" on a running
// system): the device's own "removable" flag, or its disk's for a partition.
bool IsRemovableBlockDevice(const QString &device, const QString &sysRoot = QStringLiteral("/sys"));
