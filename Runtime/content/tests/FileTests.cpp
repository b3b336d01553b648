#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/content/File.h"
#include "Runtime/content/tests/FileTestSupport.h"

namespace
{
class FileObject : public TemporaryFileSystemTest
{
protected:
    void TearDown() override
    {
        File::SetRetrySleepFunction(nullptr);
        TemporaryFileSystemTest::TearDown();
    }

    // Records each wait and, on the wait given, makes the file appear (as another process would).
    static void RecordingSleep(double seconds)
    {
        sleeps.push_back(seconds);
        if (static_cast<int>(sleeps.size()) == createOnSleep)
        {
            std::ofstream out(lateFile, std::ios::binary);
            out << "late";
        }
    }

    static std::vector<double> sleeps;
    static int createOnSleep;
    static std::string lateFile;
};

std::vector<double> FileObject::sleeps;
int FileObject::createOnSleep = 0;
std::string FileObject::lateFile;
} // namespace

TEST_F(FileObject, RetryingOpenSucceedsOnTheAttemptAfterTheFileAppears)
{
    sleeps.clear();
    lateFile = Path("late");
    // Created 0.5 s after the first attempt: during the third wait, before the fourth attempt.
    createOnSleep = 3;
    File::SetRetrySleepFunction(&RecordingSleep);

    File file;
    EXPECT_TRUE(file.Open(Path("late").c_str(), kFilePermissionRead, File::kRetryOpen));
    EXPECT_EQ(sleeps, (std::vector<double>{0.2, 0.2, 0.2}));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetFileLength(), 4u);
}

TEST_F(FileObject, OpenGivesUpAfterFiveAttemptsOrOneWithoutTheFlag)
{
    sleeps.clear();
    createOnSleep = 0;
    File::SetRetrySleepFunction(&RecordingSleep);

    File file;
    EXPECT_FALSE(file.Open(Path("never").c_str(), kFilePermissionRead, File::kRetryOpen));
    EXPECT_EQ(sleeps.size(), 4u);
    EXPECT_FALSE(file.IsOpen());

    sleeps.clear();
    EXPECT_FALSE(file.Open(Path("never").c_str(), kFilePermissionRead, 0));
    EXPECT_TRUE(sleeps.empty());
    EXPECT_TRUE(file.Close());
}

TEST_F(FileObject, ReadsAndWritesKeepTheFilesOwnPosition)
{
    WriteFile("data", "0123456789");
    File file;
    ASSERT_TRUE(file.Open("data", kFilePermissionReadWrite));
    char buffer[4] = {};
    EXPECT_EQ(file.ReadAt(6, buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(file.GetPosition(), 10u);
    EXPECT_EQ(file.ReadAt(8, buffer, 4), 2u);
    EXPECT_EQ(file.GetPosition(), 10u);

    EXPECT_EQ(file.ReadAt(0, buffer, 2), 2u);
    EXPECT_EQ(file.Read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "234");
    // A write right after a read lands at the File's position.
    EXPECT_TRUE(file.Write("AB", 2));
    EXPECT_EQ(file.GetPosition(), 7u);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadFile("data"), "01234AB789");
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Read(buffer, 1), 0u);
    EXPECT_FALSE(file.Write("x", 1));
}

TEST_F(FileObject, ReopeningClosesWhatWasHeld)
{
    WriteFile("one", "1");
    WriteFile("two", "22");
    File file;
    ASSERT_TRUE(file.Open(Path("one").c_str(), kFilePermissionRead));
    char byte;
    file.Read(&byte, 1);
    ASSERT_TRUE(file.Open(Path("two").c_str(), kFilePermissionRead));
    EXPECT_EQ(file.GetPosition(), 0u);
    EXPECT_EQ(file.GetFileLength(), 2u);
}

TEST_F(FileObject, LockTakesAndReleasesTheAdvisoryLock)
{
    WriteFile("locked", "x");
    File holder;
    ASSERT_TRUE(holder.Open(Path("locked").c_str(), kFilePermissionReadWrite));
    EXPECT_TRUE(holder.Lock(kFileLockExclusive));

    File other;
    ASSERT_TRUE(other.Open(Path("locked").c_str(), kFilePermissionReadWrite));
    EXPECT_FALSE(other.Lock(kFileLockShared));

    EXPECT_TRUE(holder.Lock(kFileLockUnlock));
    File third;
    ASSERT_TRUE(third.Open(Path("locked").c_str(), kFilePermissionReadWrite));
    EXPECT_TRUE(third.Lock(kFileLockShared));
    EXPECT_TRUE(third.Close());
    EXPECT_TRUE(holder.Close());
}
