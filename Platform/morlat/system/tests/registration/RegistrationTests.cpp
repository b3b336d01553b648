// A process of its own: nothing here names a class of the module before looking it up, so only
// the module's own registration at start-up can have made them.
#include <gtest/gtest.h>

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/system/SystemLibrary.h"

namespace
{

MorlatImage* ImageOf(const char* fileName)
{
    return morlat_assembly_get_image(morlat_domain_assembly_open(nullptr, fileName));
}

TEST(SystemRegistration, ClassesAreFoundByNameInTheirImagesFromStartUp)
{
    struct Expected
    {
        const char* image;
        const char* namespaze;
        const char* name;
    };
    static const Expected kClasses[] = {
        {"mscorlib.dll", "System.IO", "FileStream"},
        {"mscorlib.dll", "System.IO", "FileMode"},
        {"mscorlib.dll", "System.Security.Cryptography", "RijndaelManaged"},
        {"mscorlib.dll", "System.Security.Cryptography", "ICryptoTransform"},
        {"System.dll", "System", "Uri"},
        {"System.dll", "System.Diagnostics", "Stopwatch"},
        {"System.dll", "System.Net.Sockets", "TcpClient"},
        {"System.dll", "System.Net.Sockets", "SocketException"},
        {"System.dll", "System.Net", "FtpWebRequest"},
        {"System.Xml.dll", "System.Xml", "XmlDocument"},
        {"System.Xml.dll", "System.Xml", "XmlText"},
        {"System.Xml.dll", "System.Xml", "XmlSignificantWhitespace"},
    };
    for (const Expected& c : kClasses)
    {
        MorlatImage* image = ImageOf(c.image);
        ASSERT_NE(image, nullptr) << c.image;
        EXPECT_NE(morlat_class_from_name(image, c.namespaze, c.name), nullptr)
            << c.namespaze << "." << c.name;
    }
}

} // namespace
