/*
 * Plays a sample movie through MoviePlayer and checks its pictures, sound, failures and shutdown,
 * then its two conversion functions on data made by hand. The player decodes in the background, so
 * the tests poll for its results. The usual course is to wait for framesReady, call takeDueFrames
 * with the elapsed seconds to make a picture current, and look at it with readCurrent. A movie
 * that cannot be played reports both failed and finished and never has a picture.
 */
#include "audio/ffmpeg_library.hpp"
#include "audio/movie_player.hpp"
#include "platform/text.hpp"
#include "temp_folder.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <thread>

using vrn::audio::MoviePlayer;

namespace {

// The build must define VRN_SAMPLE_GAME as the folder of the sample game.
const std::filesystem::path sampleMovie = std::filesystem::path(VRN_SAMPLE_GAME) / "Assets/Movies/Intro.mp4";

std::wstring wide(const std::filesystem::path& path)
{
    return vrn::platform::pathWide(path);
}

// Waits (at most 20 s) until the condition holds.
template <typename Condition> bool waitFor(Condition condition)
{
    for (int i = 0; i < 20000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One more try after the last sleep, so that a result which came during it still counts. The
    // condition runs many times and may have effects, such as taking a picture.
    return condition();
}

// Serials start at 1, so 0 tells that no picture has been made current.
uint64_t currentSerial(const MoviePlayer& player)
{
    uint64_t serial = 0;
    player.readCurrent([&](const MoviePlayer::Frame& frame) { serial = frame.serial; });
    return serial;
}

} // namespace

TEST(MoviePlayer, TheSampleMovieGivesTimedBgraPicturesAndItsSound)
{
    ASSERT_TRUE(MoviePlayer::available());
    MoviePlayer player(wide(sampleMovie));
    ASSERT_FALSE(player.failed());
    ASSERT_TRUE(waitFor([&] { return player.framesReady(); }));

    const auto sound = player.audio();
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->sampleRate, 22050);
    EXPECT_EQ(sound->channels, 1);
    // Two seconds at 22050 Hz are 44100 samples; 2048 of them, about 93 ms, are allowed as slack.
    EXPECT_NEAR(double(sound->samples.size()), 2 * 22050, 2048);
    // A tone crosses zero upwards once in each period. Over two seconds that makes about 880
    // crossings, and half of that is the frequency of 440 Hz.
    int crossings = 0;
    for (size_t i = 1; i < sound->samples.size(); ++i)
        crossings += sound->samples[i - 1] < 0 && sound->samples[i] >= 0;
    EXPECT_NEAR(crossings / 2.0, 440.0, 10.0);

    // The first picture is shown at once; later ones when due, one every 1/15 s.
    std::vector<double> times;
    uint64_t lastSerial = 0;
    // The limit of 40 steps lies above the 30 pictures expected, so the loop ends even if the
    // player never reports its end.
    for (int step = 0; step < 40 && !player.finished(); ++step) {
        // The extra microsecond keeps rounding from making a picture due at exactly step / 15 look
        // early.
        const double elapsed = step / 15.0 + 1e-6;
        bool took = false;
        // waitFor also returns true when the movie has finished, so the lambda records in took
        // whether there really is a new picture.
        ASSERT_TRUE(waitFor([&] {
            took = player.takeDueFrames(elapsed);
            return took || player.finished();
        }));
        // The movie may end while this step waits: then there is no new picture to read.
        if (!took)
            break;
        player.readCurrent([&](const MoviePlayer::Frame& frame) {
            // One step further each time means that no picture was skipped or shown twice.
            EXPECT_EQ(frame.serial, lastSerial + 1);
            lastSerial = frame.serial;
            times.push_back(frame.time);
            // A failing ASSERT in here leaves only the lambda; the test itself goes on.
            ASSERT_EQ(frame.width, 160u);
            ASSERT_EQ(frame.height, 90u);
            // Four bytes a pixel and no padding at the row ends: 160 x 90 x 4 = 57600.
            ASSERT_EQ(frame.pixels.size(), 160u * 90u * 4u);
            EXPECT_EQ(frame.pixels[3], 255);
        });
    }
    ASSERT_EQ(times.size(), 30u);
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(times[i], i / 15.0, 1e-6);
    EXPECT_TRUE(player.finished());
    EXPECT_FALSE(player.failed());
}

TEST(MoviePlayer, TheDecoderRunsAtMostSixPicturesAheadAndStopsPromptly)
{
    MoviePlayer player(wide(sampleMovie));
    ASSERT_TRUE(waitFor([&] { return player.framesReady(); }));
    // However long the window leaves it, the decoder holds no more than six pictures for it.
    uint64_t taken = 0;
    for (int round = 0; round < 3; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // At 1000 seconds everything queued is due, so one call moves on to the newest picture and
        // the serial jumps by the number that had been waiting.
        ASSERT_TRUE(waitFor([&] { return player.takeDueFrames(1000.0); }));
        const uint64_t serial = currentSerial(player);
        EXPECT_LE(serial - taken, MoviePlayer::maxQueuedFrames);
        taken = serial;
    }
    // Three rounds take at most 3 x 6 = 18 of the 30 pictures, so the decoder still has work and
    // stands waiting when it is stopped below.
    EXPECT_FALSE(player.finished());
    player.destroyImpl(); // while the decoder waits for room
    EXPECT_TRUE(player.failed());
    MoviePlayer opening(wide(sampleMovie)); // destroyed while it opens or decodes the sound
}

TEST(MoviePlayer, WithoutFfmpegOrAPlayableFileTheMovieFailsOnly)
{
    // One library that cannot be loaded makes the whole set unusable, and the result is null.
    EXPECT_EQ(vrn::audio::loadFfmpeg({"libvrn-absent.so.1", "libavcodec.so.1", "libavformat.so.1"}), nullptr);
    EXPECT_EQ(vrn::audio::loadFfmpeg({}), nullptr);
    MoviePlayer absent(wide(sampleMovie), nullptr);
    // Without the library the failure is known at once, so nothing has to be waited for here,
    // unlike with the files below.
    EXPECT_TRUE(absent.failed());
    EXPECT_TRUE(absent.finished());

    vrn::test::TempFolder folder;
    folder.write("notes.mp4", "this is no movie");
    folder.write("locked/inside.mp4", "x");
    // Makes even looking at the file inside fail, which must end as a failed movie and not as an
    // exception. Where permissions do not bind the user, the content "x" still is no movie.
    std::filesystem::permissions(folder.path() / "locked", std::filesystem::perms::none);
    const std::filesystem::path sound =
        std::filesystem::path(VRN_SAMPLE_GAME) / "Assets/Sounds/Interface/Alert.wav";
    // The last path is a sound file: even a readable media file fails if it has no picture.
    for (const std::filesystem::path& path :
         {folder.path() / "missing.mp4", folder.path(), std::filesystem::path(), folder.path() / "notes.mp4",
          folder.path() / "locked/inside.mp4", sound}) {
        SCOPED_TRACE(path);
        MoviePlayer player(wide(path));
        ASSERT_TRUE(waitFor([&] { return player.failed(); }));
        EXPECT_TRUE(player.finished());
        EXPECT_EQ(currentSerial(player), 0u);
    }
    // Gives the rights back, since the folder's content cannot be removed without them.
    std::filesystem::permissions(folder.path() / "locked", std::filesystem::perms::owner_all);
}

TEST(MoviePlayer, ColoursConvertAsStudioRangeBt601WithPremultipliedAlpha)
{
    // Two by two pixels share one chroma sample.
    const struct
    {
        // Luma runs from 16 to 235, so white is (235 - 16) x 255 / 219 = 255. Colours are
        // multiplied by alpha: white at alpha 128 is stored as 128 in all four bytes. Without an
        // alpha plane the picture is opaque.
        uint8_t y, u, v;
        std::optional<uint8_t> alpha;
        std::array<uint8_t, 4> bgra;
    } cases[] = {
        {16, 128, 128, std::nullopt, {0, 0, 0, 255}},  {235, 128, 128, std::nullopt, {255, 255, 255, 255}},
        {81, 90, 240, std::nullopt, {0, 0, 255, 255}}, // studio red
        {145, 54, 34, std::nullopt, {0, 255, 0, 255}}, // studio green
        {235, 128, 128, uint8_t{0}, {0, 0, 0, 0}},     {235, 128, 128, uint8_t{128}, {128, 128, 128, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.y));
        // The two zeros after each pair are padding. Code that ignored the stride would read them
        // as the second row and make it black.
        const uint8_t y[8] = {c.y, c.y, 0, 0, c.y, c.y, 0, 0}; // a stride of 4
        const uint8_t u[1] = {c.u};
        const uint8_t v[1] = {c.v};
        const uint8_t a[4] = {c.alpha.value_or(0), c.alpha.value_or(0), c.alpha.value_or(0),
                              c.alpha.value_or(0)};
        // The four strides follow in the order of the planes, then width and height.
        MoviePlayer::YuvPlanes planes{y, u, v, c.alpha ? a : nullptr, 4, 1, 1, 2, 2, 2};
        MoviePlayer::Frame frame;
        MoviePlayer::yuvToBgra(planes, frame);
        ASSERT_EQ(frame.pixels.size(), 16u);
        for (size_t p = 0; p < 4; ++p) {
            for (size_t k = 0; k < 4; ++k)
                EXPECT_NEAR(frame.pixels[4 * p + k], c.bgra[k], 1);
        }
    }
}

TEST(MoviePlayer, SoundFramesBecomeSixteenBitFromTheFirstChannels)
{
    // Six planar float channels, two samples each: the track keeps channels 0 and 1.
    float planes[6][2] = {{1.5f, -2.0f}, {0.5f, -0.25f}, {9, 9}, {9, 9}, {9, 9}, {9, 9}};
    uint8_t* data[6];
    for (int c = 0; c < 6; ++c)
        data[c] = reinterpret_cast<uint8_t*>(planes[c]);
    // Filled by hand with pointers to local arrays, so the frame owns nothing and must not be
    // freed through the library.
    AVFrame frame{};
    frame.format = AV_SAMPLE_FMT_FLTP;
    frame.ch_layout.nb_channels = 6;
    frame.nb_samples = 2;
    frame.extended_data = data;
    vrn::audio::Pcm stereo{{}, 48000, 2};
    MoviePlayer::appendSamples(frame, stereo);
    // Values are held to -1 to 1, multiplied by 32767 and cut towards zero: 0.5 gives 16383.5 and
    // so 16383, and -0.25 gives -8191. The order changes from planes to left, right, left, right.
    EXPECT_EQ(stereo.samples, (std::vector<int16_t>{32767, 16383, -32767, -8191}));

    // Interleaved 16-bit mono into a stereo track repeats the one channel; other formats are silence.
    int16_t interleaved[3] = {100, -200, 300};
    // Interleaved formats use a single data pointer for all channels.
    uint8_t* one[1] = {reinterpret_cast<uint8_t*>(interleaved)};
    frame.format = AV_SAMPLE_FMT_S16;
    frame.ch_layout.nb_channels = 1;
    frame.nb_samples = 3;
    frame.extended_data = one;
    // appendSamples adds to what is there, so the earlier result has to go first.
    stereo.samples.clear();
    MoviePlayer::appendSamples(frame, stereo);
    EXPECT_EQ(stereo.samples, (std::vector<int16_t>{100, 100, -200, -200, 300, 300}));
    frame.format = AV_SAMPLE_FMT_DBL;
    vrn::audio::Pcm mono{{}, 48000, 1};
    MoviePlayer::appendSamples(frame, mono);
    // The length is kept although the format is not understood: three samples in, three zeros out.
    // The buffer holds only six bytes and could not be read as doubles.
    EXPECT_EQ(mono.samples, (std::vector<int16_t>{0, 0, 0}));
}
