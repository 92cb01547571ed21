/*
 * Checks how a program is started again with new arguments, using real child processes so that
 * what arrives can be compared with what was sent. The launching tests use small shell scripts:
 * one records its working folder and arguments, others just end with code 7. A start either runs
 * at once and gives back the exit code, or waits in the global pendingStart until runPendingStart
 * carries it out. That global and restartArguments outlive a test, so a test that sets one leaves
 * it empty for the next.
 */
#include "host/relaunch.hpp"
#include "host/save_file.hpp"
#include "temp_folder.hpp"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using vrn::test::TempFolder;

// Backslashes are plain text unless a run of them reaches a quote, the closing one included. Only
// then is the run doubled, and a quote inside the argument gets one more backslash.
TEST(RelaunchCommandLine, QuotesEveryArgumentSoItIsReadBackUnchanged)
{
    struct Case
    {
        std::wstring argument;
        std::wstring quoted;
    };
    // In the last row but one, two backslashes stand before a quote: they become four and the
    // quote adds a fifth. The one after "trailing" is doubled because the closing quote follows
    // it. The empty argument still gives a pair of quotes, as it would otherwise vanish from the
    // line.
    const Case cases[] = {
        {L"plain", L"\"plain\""},
        {L"two words", L"\"two words\""},
        {L"", L"\"\""},
        {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
        {L"C:\\dir\\file", L"\"C:\\dir\\file\""},
        {L"trailing\\", L"\"trailing\\\\\""},
        {L"two\\\\\"quote", L"\"two\\\\\\\\\\\"quote\""},
        {L"caf\u00e9 \u00e0", L"\"caf\u00e9 \u00e0\""},
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(relaunchCommandLine("/bin/x", {testCase.argument}), L"\"/bin/x\" " + testCase.quoted);
    EXPECT_EQ(relaunchCommandLine("/my games/x", {L"--a", L"b"}), L"\"/my games/x\" \"--a\" \"b\"");
}

TEST(RestartArguments, TheLastCallWins)
{
    restartArguments.reset();
    setRestartArguments({L"--play"});
    setRestartArguments({L"--load", L"x"});
    ASSERT_TRUE(restartArguments);
    EXPECT_EQ(*restartArguments, (std::vector<std::wstring>{L"--load", L"x"}));
    restartArguments.reset();
}

// A program that writes its working folder and its arguments, each ended by a NUL, and then renames the
// file into place so the test never reads half of it.
class Recorder
{
public:
    Recorder()
    {
        // The shell's printf repeats its format for every argument, so one call ends each field
        // with a NUL, a byte no argument can contain. Spaces and newlines inside an argument
        // therefore survive.
        exe = folder.write("record.sh", "#!/bin/sh\nprintf '%s\\0' \"$PWD\" \"$@\" > '" +
                                            (output.string() + ".part") + "' && mv '" + output.string() +
                                            ".part' '" + output.string() + "'\n");
        fs::permissions(exe, fs::perms::owner_all);
    }

    // The folder and the arguments the program was given (the start waits for it).
    std::vector<std::string> received() const
    {
        // getline drops the NUL and yields no extra field after the last one, so an empty last
        // argument comes back as one empty string. With no output file the result is an empty
        // vector.
        std::ifstream in(output, std::ios::binary);
        std::vector<std::string> fields;
        for (std::string field; std::getline(in, field, '\0');)
            fields.push_back(field);
        return fields;
    }

    // output is initialised from folder.path(), and members are built in declaration order, so
    // folder has to stay above it.
    TempFolder folder;
    fs::path output = folder.path() / "received";
    fs::path exe;
};

TEST(Relaunch, RunsTheProgramWithEachArgumentUnchangedInTheStartFolderAndEndsAsItEnded)
{
    Recorder recorder;
    Options options;
    options.startFolder = recorder.folder.makeFolder("start here");
    // Run through a shell, $(touch x) would create a file named x in the start folder, which is
    // looked for below.
    const std::vector<std::wstring> arguments = {
        L"two words", L"say \"hi\"", L"back\\slash\\", L"$(touch x); *", L"line\nbreak", L"caf\u00e9", L""};
    EXPECT_EQ(relaunch(options, recorder.exe, arguments), 0);

    // The first field is the script's working folder, which shows where the child was started. The
    // wide é arrives as its two UTF-8 bytes, c3 a9.
    std::vector<std::string> expected = {options.startFolder.string(),
                                         "two words",
                                         "say \"hi\"",
                                         "back\\slash\\",
                                         "$(touch x); *",
                                         "line\nbreak",
                                         "caf\xc3\xa9",
                                         ""};
    EXPECT_EQ(recorder.received(), expected) << "written before the start returned";
    EXPECT_FALSE(fs::exists(options.startFolder / "x"));

    // The program started again is waited for: its exit code is the one this run ends with.
    const fs::path failing = recorder.folder.write("fail.sh", "#!/bin/sh\nexit 7\n");
    fs::permissions(failing, fs::perms::owner_all);
    // runPendingStart takes the stored start away as it runs it: the first call returns the
    // script's 7 and the second finds nothing to run.
    pendingStart = PendingStart{options, failing, {L"--play"}};
    EXPECT_EQ(runPendingStart(), 7);
    EXPECT_FALSE(runPendingStart()) << "once";
}

TEST(Relaunch, AProgramThatCannotStartIsAnnouncedThenReportedAndChangesNothing)
{
    TempFolder folder;
    Options options;
    options.startFolder = folder.makeFolder("start here");
    const fs::path missing = folder.path() / "missing";
    // The announcement goes to standard output, quoted, even though the start then fails. The
    // failure goes to standard error with the bare path, and -1 is returned.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(relaunch(options, missing, {L"--play"}), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "\nstarting again: \"" + missing.string() + "\" \"--play\"\n");
    EXPECT_EQ(err, "[vrncore] cannot start " + missing.string() + "\n");
    EXPECT_TRUE(fs::is_empty(options.startFolder));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(RelaunchForMod, KeepsTheForwardedPairsExceptTheModAndPythonHome)
{
    struct Case
    {
        std::filesystem::path folder;
        std::vector<std::string> modPair;
    };
    const Case cases[] = {{"Mods\\B", {"--mod", "Mods\\B"}}, {"", {}}};
    for (const Case& testCase : cases) {
        Recorder recorder;
        Options options;
        options.startFolder = recorder.folder.path();
        // Options come in pairs, so dropping --mod or --python-home has to drop the value after it
        // too. The new --mod pair follows the pairs that are kept, and the extra arguments come
        // last. With an empty mod folder no --mod is passed.
        options.forwardedArgs = {L"--tarq", L"/game",     L"--mod", L"Mods\\A",     L"--python-home",
                                 L"/py",    L"--log-dir", L"/logs", L"--view-size", L"800x600"};
        relaunchForMod(options, ModEntry{"Mods\\B\\", testCase.folder, recorder.exe},
                       {L"--play", L"--load", L"s"});
        EXPECT_FALSE(fs::exists(recorder.output)) << "started only when the run has ended";
        EXPECT_EQ(runPendingStart(), 0);
        EXPECT_FALSE(pendingStart);

        std::vector<std::string> expected = {recorder.folder.path().string(),
                                             "--tarq",
                                             "/game",
                                             "--log-dir",
                                             "/logs",
                                             "--view-size",
                                             "800x600"};
        expected.insert(expected.end(), testCase.modPair.begin(), testCase.modPair.end());
        expected.insert(expected.end(), {"--play", "--load", "s"});
        EXPECT_EQ(recorder.received(), expected);
    }
}

TEST(RelaunchForSaveMod, RunsTheListedExecutableOfAnotherModsSaveWithTheHeadlessOptionsAndEndsWithIt)
{
    struct Case
    {
        std::string running;
        std::string saveMod;
        int port;
        bool headless;
        bool started;
        std::vector<std::string> extra;
    };
    const Case cases[] = {
        {"", "Mods\\B\\", 0, false, true, {"--play"}},
        {"Mods\\A\\", "mods\\b\\", 2056, false, true, {"--play", "--host", "2056", "--humans", "3"}},
        {"",
         "Mods\\B\\",
         0,
         true,
         true,
         {"--turns", "5", "--save", "/games/out.sav", "--save-at", "2", "--exec", "/s.py"}},
        {"Mods\\B\\", "MODS\\b\\", 0, false, false, {}},
        {"", "", 0, false, false, {}},
        {"", "Mods\\Unlisted\\", 0, false, false, {}},
    };
    for (const Case& testCase : cases) {
        Recorder recorder;
        Options options;
        options.startFolder = recorder.folder.path();
        options.forwardedArgs = {L"--mod", L"Mods\\A"};
        if (testCase.headless) {
            options.turns = 5;
            options.save = "/games/out.sav";
            options.saveAt = 2;
            options.exec = "/s.py";
        }
        const fs::path modList = recorder.folder.path() / "mods.txt";
        // Mod A is listed with another program, so picking the wrong entry would leave nothing for
        // the recorder to read.
        writeModEntry(modList, ModEntry{"Mods\\A\\", "Mods\\A", "/bin/sh"});
        writeModEntry(modList, ModEntry{"Mods\\B\\", "Mods\\B", recorder.exe});
        const fs::path save = recorder.folder.path() / "a game.TarqIronValeSave";
        vrn::host::SaveRecord record;
        record.mod = testCase.saveMod;
        vrn::host::writeSaveFile(record, save);

        const std::optional<int> code =
            relaunchForSaveMod(testCase.running, options, save, testCase.port, 3, modList);
        EXPECT_EQ(code.has_value(), testCase.started) << testCase.saveMod;
        if (!testCase.started)
            continue;
        EXPECT_EQ(*code, 0);
        std::vector<std::string> expected = {recorder.folder.path().string(), "--mod", "Mods\\B"};
        // --play stands before --load and the other extras after it, so it is taken out of extra
        // and put in first. For port 2056 the line ends with --play --load, the save, --host 2056
        // --humans 3.
        const bool play = !testCase.extra.empty() && testCase.extra[0] == "--play";
        if (play)
            expected.push_back("--play");
        expected.insert(expected.end(), {"--load", save.string()});
        expected.insert(expected.end(), testCase.extra.begin() + (play ? 1 : 0), testCase.extra.end());
        EXPECT_EQ(recorder.received(), expected);
    }
}

TEST(RelaunchForSaveMod, TheFirstRunEndsWithTheExitCodeOfTheSecond)
{
    TempFolder folder;
    const fs::path exe = folder.write("fails.sh", "#!/bin/sh\nexit 7\n");
    fs::permissions(exe, fs::perms::owner_all);
    const fs::path modList = folder.path() / "mods.txt";
    writeModEntry(modList, ModEntry{"Mods\\B\\", "Mods\\B", exe});
    const fs::path save = folder.path() / "b.TarqIronValeSave";
    vrn::host::SaveRecord record;
    record.mod = "Mods\\B\\";
    vrn::host::writeSaveFile(record, save);
    Options options;
    options.startFolder = folder.path();
    EXPECT_EQ(relaunchForSaveMod("", options, save, 0, 2, modList), 7);
    // A file that is there but cannot run.
    writeModEntry(modList, ModEntry{"Mods\\B\\", "Mods\\B", folder.write("plain.txt", "text\n")});
    // The list now names a plain file for mod B. The failed start gives -1, not an empty result,
    // which would mean that no start was called for.
    testing::internal::CaptureStderr();
    EXPECT_EQ(relaunchForSaveMod("", options, save, 0, 2, modList), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[vrncore] cannot start"), std::string::npos);
}

TEST(RelaunchForSaveMod, ASaveThatCannotBeReadIsAnError)
{
    TempFolder folder;
    const fs::path save = folder.path() / "missing.TarqIronValeSave";
    try {
        relaunchForSaveMod("", Options{}, save, 0, 2, folder.path() / "mods.txt");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "cannot open " + save.string());
    }
}

} // namespace
