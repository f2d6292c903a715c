// The removable-medium test over a sysfs tree of the test's own: a partition takes its disk's
// flag, a disk its own, and what the tree does not know is no removable medium.
#include "RemovableMedia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Write(const QString &path, const QByteArray &text)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(RemovableMedia, APartitionTakesItsDisksFlagAndUnknownDevicesAreFixed)
{
    QTemporaryDir sys;
    ASSERT_TRUE(sys.isValid());
    const QString root = sys.path();
    // As the kernel lays it out: class/block/<name> links into the device tree.
    Write(root + QStringLiteral("/devices/usb/block/sdb/removable"), "1\n");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/devices/usb/block/sdb/sdb1")));
    Write(root + QStringLiteral("/devices/pci/block/sda/removable"), "0\n");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/devices/pci/block/sda/sda2")));
    Write(root + QStringLiteral("/devices/pci/block/sr0/removable"), "1\n");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/class/block")));
    for (const auto &[name, target] : {std::pair{"sdb", "usb/block/sdb"}, std::pair{"sdb1", "usb/block/sdb/sdb1"},
                                       std::pair{"sda2", "pci/block/sda/sda2"}, std::pair{"sr0", "pci/block/sr0"}})
        ASSERT_TRUE(QFile::link(root + QStringLiteral("/devices/") + QLatin1String(target),
                                root + QStringLiteral("/class/block/") + QLatin1String(name)));
    struct Case
    {
        const char *Name;
        const char *Device;
        bool Removable;
    };
    for (const Case &c : {Case{"card partition", "/dev/sdb1", true}, Case{"card disk", "/dev/sdb", true},
                          Case{"fixed partition", "/dev/sda2", false}, Case{"optical disc", "/dev/sr0", true},
                          Case{"unknown device", "/dev/nvme0n1p1", false}, Case{"no device", "", false}}) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(IsRemovableBlockDevice(QString::fromLatin1(c.Device), root), c.Removable);
    }
}

} // namespace
