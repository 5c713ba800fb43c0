// Checks the generated asset pack: the archive holds every name of the manifest, encrypted,
// each file decodes as its extension says, the particle, skeleton and sound files carry what
// the engine and the scenes rely on, and the pack folder matches the archive.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <zip.h>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <cmath>
#include <csetjmp>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/particles/particle_config.h"
#include "engine/skeleton/atlas.h"
#include "engine/skeleton/skeleton_data.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// The length test comes first because `s.size() - suffix.size()` is unsigned: for "a" and ".png"
// it would wrap to a huge position, and `compare` would throw std::out_of_range.
bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Reads one name per line and keeps it as it stands, spaces included. A line is a comment when '#'
// is its very first character. A file that does not open gives an empty list, not an error, so
// callers that loop over the names pass without checking anything unless the count is tested as
// well.
std::vector<std::string> manifest() {
  std::ifstream in(std::string(VELMORA_TEST_DATA) + "/../../tools/assetgen/manifest.txt");
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') names.push_back(line);
  }
  return names;
}

struct Picture {
  bool ok = false;
  unsigned width = 0, height = 0;
};

// Decodes the whole picture rather than its header alone, so damaged pixel data shows as `ok`
// false. Bytes without the eight-byte PNG signature come back as the default Picture, with no
// size.
Picture decodePng(const Bytes& b) {
  Picture p;
  if (b.size() < 8 || png_sig_cmp(b.data(), 0, 8) != 0) return p;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, b.data(), b.size())) return p;
  // The format has to be set between the two read calls: PNG_IMAGE_SIZE works out the buffer from
  // it, at four bytes a pixel for RGBA, and the second call converts the pixels to it.
  img.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(img));
  p.ok = png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr) != 0;
  p.width = img.width;
  p.height = img.height;
  png_image_free(&img);
  return p;
}

// `mgr` has to stay the first member. libjpeg knows just the address of `mgr`, and the error
// handler casts that address back to the whole JpegError to reach `jump`.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

Picture decodeJpeg(const Bytes& b) {
  Picture p;
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  // libjpeg's own error_exit ends the process, and a replacement must not return to the library.
  // Jumping back to the setjmp below turns a fatal decoding error into a failed Picture, so the
  // rest of the tests still run.
  err.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
  // Set before the first libjpeg call that can fail, since the handler jumps here. Destroying
  // `cinfo` is valid even if the error comes early, because the struct starts zeroed and libjpeg
  // skips a memory manager that was not yet made.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return Picture{};
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, b.data(), b.size());
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  // The output width and component count are known once jpeg_start_decompress has run, so the row
  // cannot be sized earlier. One row is enough, as the pixels are thrown away.
  std::vector<uint8_t> row(cinfo.output_width * cinfo.output_components);
  // Reads to the last line although the pixels are not used: jpeg_finish_decompress raises an
  // error when lines are left over.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
  }
  p.width = cinfo.output_width;
  p.height = cinfo.output_height;
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  p.ok = true;
  return p;
}

// Walks the MPEG audio frames after an optional ID3v2 tag. Counts MPEG-1 Layer III frames
// at 44.1 kHz; any other or broken header stops the walk as a failure.
struct Mp3 {
  bool ok = false;
  int frames = 0;
  // An MPEG-1 Layer III frame holds 1152 samples, about 26.1 ms at 44.1 kHz, whatever its bitrate.
  // 383 frames give 383 * 1152 / 44100, or 10.005 seconds.
  double seconds() const { return frames * 1152.0 / 44100.0; }
};

Mp3 walkMp3(const Bytes& b) {
  // Kilobits per second by the header's four-bit index. The zeros at both ends stand for the
  // free-format and the forbidden index, neither of which gives a frame length to step by.
  static constexpr int kBitrates[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  Mp3 m;
  size_t at = 0;
  if (b.size() > 10 && b[0] == 'I' && b[1] == 'D' && b[2] == '3') {
    // The tag's size is stored as four bytes of seven bits each and leaves out the tag's own
    // ten-byte header. Size bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the first frame is looked
    // for at 267.
    at = 10 + ((b[6] & 0x7f) << 21 | (b[7] & 0x7f) << 14 | (b[8] & 0x7f) << 7 | (b[9] & 0x7f));
  }
  while (at + 4 <= b.size()) {
    // The mask drops the lowest bit of the second byte, which tells whether a checksum follows the
    // header, so both 0xfa and 0xfb pass.
    if (b[at] != 0xff || (b[at + 1] & 0xfe) != 0xfa) return m;  // sync, MPEG-1, Layer III
    const int bitrate = kBitrates[b[at + 2] >> 4];
    const int rateIndex = (b[at + 2] >> 2) & 3;
    if (bitrate == 0 || rateIndex != 0) return m;  // 0 = 44100 Hz
    // Frame length in bytes, header included: 1152 samples are 144 bytes for each bit per sample,
    // and the division rounds down. At 128 kbit/s that is 18432000 / 44100 = 417, or 418 with the
    // padding bit set. Being wrong by one byte would make the next sync test fail.
    const size_t len = 144000 * bitrate / 44100 + ((b[at + 2] >> 1) & 1);
    at += len;
    ++m.frames;
  }
  // The last frame must end exactly at the end of the data. A cut-off last frame steps past it and
  // trailing bytes stop the walk before it; both leave `ok` false, as does a file with no frame.
  m.ok = m.frames > 0 && at == b.size();
  return m;
}

// Reads the whole archive into memory once for the suite, and the tests then look entries up by
// name. Nothing changes the map after the set-up, so the tests do not depend on their order.
class AssetPack : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    int err = 0;
    zip_t* za = zip_open(VELMORA_ARCHIVE_FILE, ZIP_RDONLY, &err);
    // Nothing is reported here: the map stays empty, and the tests that look up entries fail on
    // it.
    if (za == nullptr) return;
    // Has to come before the entries are opened, because zip_fopen_index takes no password and
    // uses the archive's default one.
    zip_set_default_password(za, VELMORA_ARCHIVE_PASSWORD);
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
      zip_stat_t st;
      zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
      Entry e;
      e.method = st.comp_method;
      e.encryption = st.encryption_method;
      zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
      if (f != nullptr) {
        e.bytes.resize(st.size);
        // zip_fread gives the number of bytes read or -1, so a short read and a failed one both
        // leave `readOk` false.
        e.readOk = zip_fread(f, e.bytes.data(), st.size) == static_cast<zip_int64_t>(st.size);
        zip_fclose(f);
      }
      // An entry that could not be opened is still recorded, with `readOk` false and no bytes, so
      // a test can tell it from a missing name. The key is a string of its own, as `st.name`
      // belongs to the archive closed below.
      entries_->emplace(st.name, std::move(e));
    }
    zip_close(za);
  }

  struct Entry {
    Bytes bytes;
    bool readOk = false;
    uint16_t method = 0, encryption = 0;
  };
  static inline std::map<std::string, Entry>* entries_ = new std::map<std::string, Entry>;

  static const Entry* find(const std::string& name) {
    auto it = entries_->find(name);
    return it == entries_->end() ? nullptr : &it->second;
  }
  // A missing entry gives an empty string, the same as an empty one. The checks built on it then
  // fail at parsing or searching rather than at the lookup.
  static std::string text(const std::string& name) {
    const Entry* e = find(name);
    return e ? std::string(e->bytes.begin(), e->bytes.end()) : std::string();
  }
  static Picture picture(const std::string& name) {
    const Entry* e = find(name);
    if (!e) return {};
    // Whatever does not end in .jpg is taken for a PNG. Another kind of file fails the signature
    // check and comes back with `ok` false.
    return endsWith(name, ".jpg") ? decodeJpeg(e->bytes) : decodePng(e->bytes);
  }
};

TEST_F(AssetPack, ArchiveIsSmallEnoughToShip) {
  // An assertion rather than an expectation, because fs::file_size throws when the file is not
  // there.
  ASSERT_TRUE(fs::exists(VELMORA_ARCHIVE_FILE));
  EXPECT_LT(fs::file_size(VELMORA_ARCHIVE_FILE), 40u * 1024 * 1024);
}

TEST_F(AssetPack, ManifestListsEveryPatternExpanded) {
  const auto names = manifest();
  // Guards the loops over the manifest as well: a list that could not be read is empty, and a loop
  // over it would report success.
  ASSERT_GT(names.size(), 600u);
  const std::set<std::string> unique(names.begin(), names.end());
  EXPECT_EQ(unique.size(), names.size()) << "duplicate manifest names";
  for (const auto& n : names) EXPECT_EQ(n.find("%d"), std::string::npos) << n;
}

TEST_F(AssetPack, EveryManifestNameIsInTheArchiveAndDecodes) {
  // Missing names are gathered and reported together at the end, so one run shows the full list.
  // An entry that is there but unreadable stops the test at once.
  std::string missing;
  for (const std::string& name : manifest()) {
    SCOPED_TRACE(name);
    const Entry* e = find(name);
    if (e == nullptr) {
      missing += " \"" + name + "\"";
      continue;
    }
    ASSERT_TRUE(e->readOk) << "does not decrypt";
    if (endsWith(name, ".png") || endsWith(name, ".jpg")) {
      const Picture p = picture(name);
      EXPECT_TRUE(p.ok);
      EXPECT_GT(p.width, 0u);
    } else if (endsWith(name, ".mp3")) {
      EXPECT_TRUE(walkMp3(e->bytes).ok);
    } else if (endsWith(name, ".plist")) {
      pugi::xml_document doc;
      ASSERT_TRUE(doc.load_buffer(e->bytes.data(), e->bytes.size()));
      EXPECT_TRUE(doc.child("plist").child("dict"));
    } else if (endsWith(name, ".json")) {
      EXPECT_TRUE(nlohmann::json::accept(e->bytes.begin(), e->bytes.end()));
    } else if (endsWith(name, ".atlas")) {
      // A page's file name must be followed directly by its size line, with a bare newline between
      // them.
      EXPECT_NE(text(name).find(".png\nsize:"), std::string::npos);
    } else {
      ADD_FAILURE() << "unexpected kind of file";
    }
  }
  EXPECT_TRUE(missing.empty()) << "missing from the archive:" << missing;
}

TEST_F(AssetPack, EntriesAreEncryptedAndOnlyTextIsDeflated) {
  // With an empty map the loop below would check nothing and pass.
  ASSERT_FALSE(entries_->empty());
  for (const auto& [name, e] : *entries_) {
    SCOPED_TRACE(name);
    EXPECT_EQ(e.encryption, ZIP_EM_AES_256);
    // These formats are compressed already, so deflating them would cost time for next to no gain;
    // they are expected stored as they are, and the other kinds deflated.
    const bool packed = endsWith(name, ".png") || endsWith(name, ".jpg") || endsWith(name, ".mp3");
    EXPECT_EQ(e.method, packed ? ZIP_CM_STORE : ZIP_CM_DEFLATE);
    EXPECT_EQ(name.find('/'), std::string::npos) << "entries sit at the archive root";
  }
}

TEST_F(AssetPack, ArchiveOpensOnlyWithThePassword) {
  struct Case {
    const char* label;
    const char* password;
    bool reads;
  };
  constexpr Case kCases[] = {{"right", VELMORA_ARCHIVE_PASSWORD, true},
                             {"none", nullptr, false},
                             {"wrong", "not-the-password", false},
                             {"truncated", "Vx7Qm2", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    int err = 0;
    // Opened afresh for each case and without a default password, so the outcome rests on the
    // password given to this one call.
    zip_t* za = zip_open(VELMORA_ARCHIVE_FILE, ZIP_RDONLY, &err);
    ASSERT_NE(za, nullptr);
    // A refused password usually shows as a null file here, which leaves `readBack` false. Opening
    // alone is not taken as success: 64 bytes must also come out.
    zip_file_t* f = c.password ? zip_fopen_encrypted(za, "btn.mp3", 0, c.password) : zip_fopen(za, "btn.mp3", 0);
    bool readBack = false;
    if (f != nullptr) {
      char buf[64];
      readBack = zip_fread(f, buf, sizeof buf) == static_cast<zip_int64_t>(sizeof buf);
      zip_fclose(f);
    }
    EXPECT_EQ(readBack, c.reads);
    zip_close(za);
  }
}

TEST_F(AssetPack, PackFolderAndArchiveListTheSameFiles) {
  std::set<std::string> folder;
  for (const auto& entry : fs::directory_iterator(VELMORA_ASSET_DIR)) folder.insert(entry.path().filename().string());
  std::set<std::string> archive;
  for (const auto& [name, e] : *entries_) archive.insert(name);
  // Comparing whole sets catches a difference in both directions, a file left out of the archive
  // and an entry with no file behind it. Contents are compared for bg.plist alone.
  EXPECT_EQ(folder, archive);
  ASSERT_TRUE(find("bg.plist"));
  std::ifstream f(fs::path(VELMORA_ASSET_DIR) / "bg.plist", std::ios::binary);
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function instead of a string.
  const std::string onDisk((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(onDisk, text("bg.plist"));
}

TEST_F(AssetPack, PicturesHaveTheSizesTheScenesLayOut) {
  struct Case {
    const char* name;
    unsigned width, height;  // 0: any
  };
  constexpr Case kCases[] = {
      {"option_screen_bg.png", 768, 1024}, {"default_bg.png", 768, 1024},  {"bg_default.png", 768, 1024},
      {"bg_doli_decoration.jpg", 768, 1024}, {"wedding_bg_1.png", 768, 1024}, {"wedding_bg_10.png", 768, 1024},
      {"story_card_1.png", 768, 1024},     {"story_bg_1.png", 768, 1024},   {"english_story_1.png", 576, 0},
      {"hindi_story_10.png", 576, 0},      {"bottom_panel.png", 768, 0},    {"share_bg_bottom.png", 768, 0},
      {"Default~ipad.png", 768, 1024},     {"makeup_char.png", 768, 1024},  {"dressup_char.png", 768, 1024},
      {"char_arvan.png", 768, 1024},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Picture p = picture(c.name);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.width, c.width);
    // A height of 0 in the table leaves the height open, for pictures whose width alone is fixed.
    if (c.height) {
      EXPECT_EQ(p.height, c.height);
    }
  }
  // Story pages fit between page tops 1024 apart; buttons and thumbnails stay small.
  for (int n = 1; n <= 10; ++n) EXPECT_LE(picture("english_story_" + std::to_string(n) + ".png").height, 1024u);
  for (const char* small : {"btn_next.png", "btn_game_settings.png", "thumb_flower_1.png", "thumb_weding_bg (3).png"}) {
    const Picture p = picture(small);
    EXPECT_TRUE(p.ok) << small;
    EXPECT_LE(std::max(p.width, p.height), 200u) << small;
  }
}

TEST_F(AssetPack, ParticleEffectsNameTheirTexturesAndBurstsEnd) {
  struct Case {
    const char* file;
    bool endless;
  };
  constexpr Case kCases[] = {
      {"bg.plist", true},          {"bg_sparkle.plist", true},      {"Bgspark.plist", true},
      {"buttonTap.plist", false},  {"FireParticle.plist", true},    {"Fountain1.plist", true},
      {"LevelbuttonTap.plist", false}, {"MoveParticle.plist", false}, {"RightSel.plist", false},
      {"RoseParticle_1.plist", true}, {"RoseParticle_2.plist", true}, {"RoseParticle_3.plist", true},
      {"RoseParticle_4.plist", true}, {"Sparkling.plist", false},   {"SparklingBg.plist", false},
      {"SparklingDress.plist", false}, {"starParticle1.plist", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    pugi::xml_document doc;
    const std::string xml = text(c.file);
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    std::map<std::string, std::string> values;
    // The dict is a flat run of key and value elements, so a value is the sibling right after its
    // key, and the step to the next "key" jumps over it. pugixml drops whitespace-only text by
    // default, so the sibling is the element and not the line break.
    for (pugi::xml_node key = doc.child("plist").child("dict").child("key"); key; key = key.next_sibling("key")) {
      values[key.child_value()] = key.next_sibling().child_value();
    }
    for (const char* k : {"maxParticles", "duration", "emitterType", "emissionRate", "particleLifespan",
                          "startParticleSize", "blendFuncSource", "blendFuncDestination", "textureFileName"}) {
      // Uses `count` because indexing the map would add the missing key and hide its absence.
      EXPECT_TRUE(values.count(k)) << k;
    }
    EXPECT_FALSE(values.count("textureImageData")) << "textures are separate files";
    const std::string texture = values["textureFileName"];
    EXPECT_TRUE(picture(texture).ok) << texture;
    const double duration = std::stod(values["duration"]);
    if (c.endless) {
      // A duration of exactly -1 marks an effect that runs on without end; the bursts must stop
      // within a second.
      EXPECT_EQ(duration, -1);
    } else {
      EXPECT_GT(duration, 0);
      EXPECT_LE(duration, 1.0);
    }
    EXPECT_GT(std::stoi(values["maxParticles"]), 0);
  }
}

TEST_F(AssetPack, SoundsAreFortyFourKilohertzMp3OfSensibleLength) {
  struct Case {
    const char* file;
    double minSeconds, maxSeconds;
  };
  constexpr Case kCases[] = {
      {"bg.mp3", 20, 40},          {"btn.mp3", 0.05, 1},           {"object_tap.mp3", 0.05, 1},
      {"particle.mp3", 0.3, 2},    {"btn_play.mp3", 0.3, 2},       {"op_screen_fountain.mp3", 3, 12},
      {"op_screen_fire.mp3", 3, 12}, {"op_screen_bird_1.mp3", 0.3, 3}, {"op_screen_bird_4.mp3", 0.3, 3},
      {"Awesome.mp3", 0.3, 4},     {"how am i looking.mp3", 0.5, 5}, {"that_is_faboulous.mp3", 0.5, 5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    const Entry* e = find(c.file);
    ASSERT_NE(e, nullptr);
    const Mp3 m = walkMp3(e->bytes);
    ASSERT_TRUE(m.ok);
    EXPECT_GE(m.seconds(), c.minSeconds);
    EXPECT_LE(m.seconds(), c.maxSeconds);
  }
  // The four bird calls are four different sounds.
  std::set<std::string> birds;
  for (int n = 1; n <= 4; ++n) {
    const Bytes& bird = find("op_screen_bird_" + std::to_string(n) + ".mp3")->bytes;
    // The set holds the files' whole contents, so two identical recordings would collapse into one
    // element and leave three.
    birds.emplace(bird.begin(), bird.end());
  }
  EXPECT_EQ(birds.size(), 4u);
}

// Regions named by the atlas text.
std::set<std::string> atlasRegions(const std::string& atlas, std::string& page) {
  std::set<std::string> regions;
  std::istringstream in(atlas);
  bool inPage = false;
  for (std::string line; std::getline(in, line);) {
    // A blank line closes a page, and the next line with text is the name of a new one. With
    // several pages `page` ends up holding the last name.
    if (line.empty()) {
      inPage = false;
      continue;
    }
    if (!inPage) {
      page = line;
      inPage = true;
      continue;
    }
    // Region names stand at the left edge without a colon. After the page name, "size: 512,512" is
    // dropped for its colon, "arm" is kept, and "  rotate: false" is dropped for its indent.
    if (line[0] != ' ' && line.find(':') == std::string::npos) regions.insert(line);
  }
  return regions;
}

TEST_F(AssetPack, JoharSkeletonsAreCompleteAndTheirLoopsClose) {
  for (const std::string base : {"johar_back", "johar_front"}) {
    SCOPED_TRACE(base);
    std::string page;
    const auto regions = atlasRegions(text(base + ".atlas"), page);
    EXPECT_EQ(page, base + ".png");
    EXPECT_TRUE(picture(page).ok);
    const auto doc = nlohmann::json::parse(text(base + ".json"));
    std::set<std::string> bones, slots;
    for (const auto& b : doc["bones"]) {
      if (b.contains("parent")) {
        // `bones` holds just the bones listed so far, so this checks the order as well as the
        // name: a parent has to come before its children.
        EXPECT_TRUE(bones.count(b["parent"])) << "parent after child: " << b["name"];
      }
      bones.insert(b["name"]);
    }
    for (const auto& s : doc["slots"]) {
      EXPECT_TRUE(bones.count(s["bone"])) << s["name"];
      slots.insert(s["name"]);
    }
    for (const auto& [slot, attachments] : doc["skins"]["default"].items()) {
      EXPECT_TRUE(slots.count(slot)) << slot;
      for (const auto& [name, a] : attachments.items()) EXPECT_TRUE(regions.count(name)) << name;
    }
    ASSERT_TRUE(doc["animations"].contains("animation1"));
    ASSERT_TRUE(doc["animations"].contains("animation2"));
    // The loop starts and ends in the same pose, so repeating it shows no jump.
    for (const auto& [boneName, timelines] : doc["animations"]["animation2"]["bones"].items()) {
      EXPECT_TRUE(bones.count(boneName)) << boneName;
      for (const auto& [kind, keys] : timelines.items()) {
        // With a single key, first and last would be the same object and the comparison below
        // would hold for nothing.
        ASSERT_GE(keys.size(), 2u);
        const auto& first = keys.front();
        const auto& last = keys.back();
        EXPECT_DOUBLE_EQ(last["time"].get<double>(), 3.0) << boneName << " " << kind;
        for (const char* field : {"angle", "x", "y"}) {
          // Each kind of timeline carries its own fields, so those the first key lacks are
          // skipped. The numbers themselves must agree: angles of 0 and 360 show the same pose but
          // would fail here.
          if (first.contains(field)) {
            EXPECT_NEAR(first[field].get<double>(), last[field].get<double>(), 1e-9) << boneName << " " << kind;
          }
        }
      }
    }
  }
}

}  // namespace

namespace {

// The engine's own readers accept every particle description and skeleton of the pack.
TEST_F(AssetPack, EngineReadersAcceptTheParticlesAndSkeletons) {
  // Counted so that the loop cannot pass by finding too few files. The 17 equals the number of
  // rows in the particle table above; a new effect has to be added in both places.
  int plists = 0;
  for (const auto& [name, e] : *entries_) {
    if (!endsWith(name, ".plist")) continue;
    SCOPED_TRACE(name);
    const eng::ParticleConfig config = eng::parseParticleConfig(e.bytes.data(), e.bytes.size(), name);
    EXPECT_TRUE(config.valid);
    EXPECT_TRUE(find(config.textureFileName)) << config.textureFileName;
    ++plists;
  }
  EXPECT_EQ(plists, 17);
  for (const std::string base : {"johar_back", "johar_front"}) {
    SCOPED_TRACE(base);
    const eng::Atlas atlas = eng::parseAtlas(text(base + ".atlas"), base + ".atlas");
    ASSERT_TRUE(atlas.valid);
    const eng::SkeletonData data = eng::parseSkeletonJson(text(base + ".json"), 1.f, base + ".json");
    ASSERT_TRUE(data.valid);
    for (size_t s = 0; s < data.skin.size(); ++s) {
      // Looks regions up by the path the reader resolved, where the skeleton test above goes by
      // the attachment names in the JSON.
      for (const auto& a : data.skin[s]) EXPECT_NE(atlas.findRegion(a.path), nullptr) << a.path;
    }
    const int intro = data.findAnimation("animation1"), loop = data.findAnimation("animation2");
    // Both indices are checked before use, as a name that is not found gives a negative one.
    ASSERT_GE(intro, 0);
    ASSERT_GE(loop, 0);
    EXPECT_NEAR(data.animations[intro].duration, 2.f, 0.01f);
    // The loop's length agrees with the last keys at 3.0 seconds that the JSON test asks for, so
    // the two have to be changed together.
    EXPECT_NEAR(data.animations[loop].duration, 3.f, 0.01f);
  }
}

}  // namespace

namespace {

// The application icons sit beside the pack, not in it: a desktop or a browser reads them
// before (and without) the archive.
TEST(AppIcons, EverySizeIsASquareTileBesideThePack) {
  const fs::path dir = fs::path(VELMORA_ASSET_DIR).parent_path() / "icons";
  for (const unsigned size : {48u, 128u, 192u, 256u, 512u}) {
    const std::string name = "velmora2-" + std::to_string(size) + ".png";
    SCOPED_TRACE(name);
    std::ifstream f(dir / name, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    // A missing icon leaves `bytes` empty and fails here, so there is no separate test that the
    // file exists.
    ASSERT_TRUE(png_image_begin_read_from_memory(&img, bytes.data(), bytes.size()));
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> px(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, px.data(), 0, nullptr));
    EXPECT_EQ(img.width, size);
    EXPECT_EQ(img.height, size);
    // Alpha is the fourth byte of a pixel, and rows are `size` pixels long. For size 48, alpha(47,
    // 47) reads index (47 * 48 + 47) * 4 + 3 = 9215, the last of 9216 bytes.
    const auto alpha = [&](unsigned x, unsigned y) { return px[(static_cast<size_t>(y) * size + x) * 4 + 3]; };
    // Rounded corners, an opaque face, and the heart's red in the middle.
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(size - 1, size - 1), 0);
    EXPECT_EQ(alpha(size / 2, size / 2), 255);
    EXPECT_EQ(alpha(size / 2, 1), 255);
    // Samples the middle column six tenths of the way down, in whole pixels so that it works at
    // each size: for 48 that is row 28, column 24, at byte (28 * 48 + 24) * 4 = 5472.
    const uint8_t* centre = &px[(static_cast<size_t>(size * 6 / 10) * size + size / 2) * 4];
    // Red has to beat green by more than 60 steps of 255, which leaves room for shading; blue is
    // not looked at.
    EXPECT_GT(centre[0], centre[1] + 60) << "the heart is red";
    EXPECT_FALSE(fs::exists(fs::path(VELMORA_ASSET_DIR) / name));
  }
}

}  // namespace
