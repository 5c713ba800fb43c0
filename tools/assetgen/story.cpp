// tools/assetgen/story.cpp — the story book: ten illustrated pages of a short wedding story,
// the same story in English and in Hindi (Devanagari, laid out by pango with the Lohit
// Devanagari font so conjuncts and vowel signs shape properly), the card behind the pages
// and the book frame drawn over them. A page is 576 wide, the width of the book's scroll
// view, and 1024 tall, the step between page tops, so the pages meet without a gap. The
// book's window shows 688 of a page at a time: a page's text, picture and number all lie in
// its top 688, and the rest is plain parchment, which is all a reader sees of it between
// two pages.
#include <cmath>
#include <string>

#include "tools/assetgen/draw.h"
#include "tools/assetgen/pack.h"
#include "tools/assetgen/scenery.h"

namespace assetgen {

namespace {

constexpr int kPageW = 576;
constexpr int kPageH = 1024;
constexpr int kWindowH = 688;   // what the book's window shows of a page scrolled to its top
// The pictures are drawn on a 536 x 560 ground; the page shows it from kPicCrop down.
constexpr int kPicX = 20, kPicY = 156, kPicW = 536, kPicH = 560, kPicCrop = 64;
// The crop takes 64 rows off the top of the 560-row ground, so 496 rows show. Picture rows 0 to 63
// never appear on a page, and anything that must be seen has to be drawn from row 64 down.
constexpr int kPicShownH = kPicH - kPicCrop;
constexpr double kTextCentreY = 84, kNumberY = 670;
// Keeps the vertical layout honest when a constant changes: the picture ends at 156 + 496 = 652,
// above the 658 where the band of the page number begins, and that band ends at 684, inside the
// 688 rows of the window.
static_assert(kPicY + kPicShownH < kNumberY - 12 && kNumberY + 14 < kWindowH);

// One page's sentence in both languages. The Hindi strings are used as they stand in the source,
// so the file has to stay UTF-8.
struct Line {
  const char* english;
  const char* hindi;
};
// Page n reads entry n - 1, and the order must match the cases of pictureFor, since nothing else
// ties a sentence to its picture. The fixed size of 10 means a removed entry would still compile
// and leave null pointers at the end; a new page also needs a picture, a Devanagari numeral and a
// longer loop in drawStory.
constexpr Line kStory[10] = {
    {"In a kingdom of lakes and palaces lived Princess Velmora, whose laugh rang like temple bells.",
     "झीलों और महलों के एक राज्य में राजकुमारी वेल्मोरा रहती थी, जिसकी हँसी मंदिर की घंटियों जैसी मधुर थी।"},
    {"One spring, Prince Arvan visited the palace garden and lost his way among the roses.",
     "एक वसंत में राजकुमार अरवन महल के बाग़ में आए और गुलाबों के बीच रास्ता भूल गए।"},
    {"Velmora showed him the way, and they talked by the fountain until sunset.",
     "वेल्मोरा ने उन्हें रास्ता दिखाया, और दोनों सूरज ढलने तक फव्वारे के पास बातें करते रहे।"},
    {"Arvan asked the king for Velmora's hand, and the whole kingdom cheered.",
     "अरवन ने राजा से वेल्मोरा का हाथ माँगा, और पूरा राज्य ख़ुशी से झूम उठा।"},
    {"At the haldi, her friends smeared her with turmeric and sang joyful songs.",
     "हल्दी की रस्म में सखियों ने उसे हल्दी लगाई और ख़ुशी के गीत गाए।"},
    {"At the mehndi, henna vines curled across her hands like tiny gardens.",
     "मेहंदी की रात उसके हाथों पर मेहंदी की बेलें नन्हे बाग़ों की तरह सज गईं।"},
    {"Dressed in red and gold, Velmora glowed like the evening lamps.",
     "लाल और सुनहरे जोड़े में वेल्मोरा शाम के दीयों की तरह दमक उठी।"},
    {"Arvan arrived on a white horse, his turban shining with pearls.",
     "अरवन सफ़ेद घोड़े पर आए, उनकी पगड़ी मोतियों से चमक रही थी।"},
    {"Around the sacred fire they took seven steps and made seven promises.",
     "पवित्र अग्नि के चारों ओर उन्होंने सात फेरे लिए और सात वचन दिए।"},
    {"Then Velmora left in a doli of flowers, and they lived happily ever after.",
     "फिर वेल्मोरा फूलों से सजी डोली में विदा हुई, और वे हमेशा ख़ुश रहे।"},
};

// Fills the whole picture ground, including what later shapes cover, so every scene that starts
// with it has no bare spots. The gradient runs over all 560 rows; the first visible row, 64, is
// therefore already about a ninth of the way to the bottom colour.
void sky(cairo_t* cr, uint32_t top, uint32_t bottom) {
  cairo_rectangle(cr, 0, 0, kPicW, kPicH);
  linearFill(cr, 0, 0, 0, kPicH, hex(top), hex(bottom));
}

// Runs from the horizon y to the foot of the picture. The gradient starts at y as well, so the top
// colour always lies exactly on the horizon, wherever a scene puts it.
void ground(cairo_t* cr, double y, uint32_t top, uint32_t bottom) {
  cairo_rectangle(cr, 0, y, kPicW, kPicH - y);
  linearFill(cr, 0, y, 0, kPicH, hex(top), hex(bottom));
}

// An arm hanging from the shoulder (sx, sy) to the hand (hx, hy): the sleeve down to
// `sleeve` of its length, the bare arm below it and the hand, w thick.
void arm(cairo_t* cr, double sx, double sy, double hx, double hy, double w, Rgba sleeve, double sleeveTo, Rgba skin) {
  // The sleeve ends at the fraction sleeveTo along the straight line from shoulder to hand. For
  // the princess at scale 1 that is 0.3 of the way from (17, -146) to (31, -94), about (21, -130)
  // from her feet; the prince's 0.86 nearly reaches the wrist.
  const double ex = sx + (hx - sx) * sleeveTo, ey = sy + (hy - sy) * sleeveTo;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, sx, sy);
  cairo_line_to(cr, hx, hy);
  // The bare arm is drawn over its full length first and the thicker sleeve on top of it, so no
  // gap can open where the cloth ends.
  setColor(cr, skin);
  cairo_set_line_width(cr, w * 0.8);
  cairo_stroke(cr);
  cairo_move_to(cr, sx, sy);
  cairo_line_to(cr, ex, ey);
  setColor(cr, sleeve);
  cairo_set_line_width(cr, w);
  cairo_stroke(cr);
  // The cap style stays in the cairo context after a stroke, so it is set back to cairo's default;
  // otherwise the bangles, belts of colour and mouths stroked later would get round ends.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_arc(cr, hx, hy + w * 0.25, w * 0.62, 0, 2 * kPi);
  fill(cr, skin);
}

// The princess: a standing figure, feet at (x, y), height about 190 * s.
void princess(cairo_t* cr, double x, double y, double s, uint32_t dress) {
  // Every offset is measured from the feet and multiplied by s, and up is negative y. The figure
  // is painted from the skirt upwards, with the face last, because each part covers the edge of
  // the one before.
  const Rgba skin = hex(0xf0c8a0), hair = hex(0x2a1a14), d = hex(dress);
  cairo_move_to(cr, x - 55 * s, y);
  cairo_curve_to(cr, x - 40 * s, y - 60 * s, x - 22 * s, y - 100 * s, x - 16 * s, y - 118 * s);
  cairo_line_to(cr, x + 16 * s, y - 118 * s);
  cairo_curve_to(cr, x + 22 * s, y - 100 * s, x + 40 * s, y - 60 * s, x + 55 * s, y);
  cairo_close_path(cr);
  linearFill(cr, x - 55 * s, 0, x + 55 * s, 0, lighter(d, 0.2), darker(d, 0.25));
  // Six gold dots 18 * s apart, from -45 to +45, so the row is centred on the skirt and stays
  // inside the hem, which reaches 55 to either side.
  for (int i = 0; i < 6; ++i) {
    cairo_arc(cr, x - 45 * s + i * 18 * s, y - 8 * s, 3 * s, 0, 2 * kPi);
    fill(cr, hex(0xf2c24a));
  }
  // The bodice ends at y - 116 * s while the skirt starts at y - 118 * s; the overlap of 2 * s
  // hides the seam.
  cairo_rectangle(cr, x - 16 * s, y - 150 * s, 32 * s, 34 * s);
  fill(cr, darker(d, 0.1));
  // Arms at her sides, short sleeves, gold bangles at the wrists.
  for (int side = -1; side <= 1; side += 2) {
    const double hx = x + side * 31 * s, hy = y - 94 * s;
    arm(cr, x + side * 17 * s, y - 146 * s, hx, hy, 8 * s, darker(d, 0.1), 0.3, skin);
    // The bangle sits 7 * s above the hand point. There the arm has covered 45 of its 52 units of
    // height and so about 12 of its 14 units sideways, which puts it near 17 + 12 = 29 from the
    // middle. Moving the shoulder or the hand means working out the 29.5 again.
    cairo_move_to(cr, x + side * 29.5 * s - 4 * s, hy - 7 * s);
    cairo_line_to(cr, x + side * 29.5 * s + 4 * s, hy - 7 * s);
    setColor(cr, hex(0xf2c24a));
    cairo_set_line_width(cr, 2.5 * s);
    cairo_stroke(cr);
  }
  // Dupatta over one shoulder.
  cairo_move_to(cr, x - 18 * s, y - 150 * s);
  cairo_curve_to(cr, x - 40 * s, y - 100 * s, x - 30 * s, y - 60 * s, x - 50 * s, y - 20 * s);
  setColor(cr, hex(0xf2c24a, 0.8));
  cairo_set_line_width(cr, 8 * s);
  cairo_stroke(cr);
  cairo_arc(cr, x, y - 170 * s, 20 * s, 0, 2 * kPi);
  fill(cr, skin);
  // With y pointing down, the angles from 1.05 to 1.95 pi run over the top of the circle. The fill
  // closes the arc with a straight chord at about y - 179 * s, which keeps the hair clear of the
  // eyes at y - 170 * s.
  cairo_arc(cr, x, y - 176 * s, 21 * s, kPi * 1.05, kPi * 1.95);
  fill(cr, hair);
  cairo_arc(cr, x + 16 * s, y - 178 * s, 10 * s, 0, 2 * kPi);
  fill(cr, hair);
  cairo_arc(cr, x, y - 178 * s, 2.5 * s, 0, 2 * kPi);
  fill(cr, hex(0xd8203a));
  starPath(cr, x, y - 196 * s, 10 * s, 4 * s, 5);
  fill(cr, hex(0xf2c24a));
  // Both eyes go into one path. Cairo joins the end of the first arc to the start of the second
  // with a line, but both points lie at the same height, so the line encloses no area and the fill
  // shows two separate dots.
  cairo_arc(cr, x - 7 * s, y - 170 * s, 2 * s, 0, 2 * kPi);
  cairo_arc(cr, x + 7 * s, y - 170 * s, 2 * s, 0, 2 * kPi);
  fill(cr, hair);
  // Angles between 0 and pi are the lower half of a circle here, hence a smile; trimming 0.2 from
  // each end lifts the corners less.
  cairo_arc(cr, x, y - 163 * s, 6 * s, 0.2, kPi - 0.2);
  setColor(cr, hex(0xc82a4a));
  cairo_set_line_width(cr, 2 * s);
  cairo_stroke(cr);
}

// The prince: sherwani and turban, feet at (x, y).
void prince(cairo_t* cr, double x, double y, double s, uint32_t coat) {
  const Rgba skin = hex(0xe0b088), c = hex(coat);
  // The legs come before the coat and reach up to y - 50 * s, 5 * s above its hem at y - 45 * s,
  // so the coat hides their square tops.
  for (int side = -1; side <= 1; side += 2) {
    cairo_rectangle(cr, x + side * 12 * s - 8 * s, y - 50 * s, 16 * s, 50 * s);
    fill(cr, hex(0xfff4e0));
  }
  cairo_move_to(cr, x - 30 * s, y - 45 * s);
  cairo_line_to(cr, x - 24 * s, y - 150 * s);
  cairo_line_to(cr, x + 24 * s, y - 150 * s);
  cairo_line_to(cr, x + 30 * s, y - 45 * s);
  cairo_close_path(cr);
  linearFill(cr, x - 30 * s, 0, x + 30 * s, 0, lighter(c, 0.25), darker(c, 0.25));
  // Sleeves of the coat to the wrists, the hands at his sides.
  for (int side = -1; side <= 1; side += 2)
    arm(cr, x + side * 23 * s, y - 144 * s, x + side * 35 * s, y - 84 * s, 11 * s, darker(c, 0.1), 0.86, skin);
  for (int i = 0; i < 5; ++i) {
    cairo_arc(cr, x, y - 140 * s + i * 18 * s, 2.5 * s, 0, 2 * kPi);
    fill(cr, hex(0xf2c24a));
  }
  cairo_arc(cr, x, y - 170 * s, 19 * s, 0, 2 * kPi);
  fill(cr, skin);
  // The turban is painted over the head. Its lower edge falls at y - 172 * s, level with the top
  // of the eyes, so making it any taller downwards would cover them.
  ellipse(cr, x, y - 186 * s, 24 * s, 14 * s);
  fill(cr, hex(0xe8283a));
  cairo_arc(cr, x + 6 * s, y - 192 * s, 5 * s, 0, 2 * kPi);
  fill(cr, hex(0xffffff));
  cairo_move_to(cr, x + 6 * s, y - 196 * s);
  cairo_curve_to(cr, x + 4 * s, y - 212 * s, x + 14 * s, y - 216 * s, x + 20 * s, y - 214 * s);
  setColor(cr, hex(0xffffff));
  cairo_set_line_width(cr, 3 * s);
  cairo_stroke(cr);
  cairo_arc(cr, x - 7 * s, y - 170 * s, 2 * s, 0, 2 * kPi);
  cairo_arc(cr, x + 7 * s, y - 170 * s, 2 * s, 0, 2 * kPi);
  fill(cr, hex(0x2a1a14));
  cairo_move_to(cr, x - 8 * s, y - 160 * s);
  cairo_curve_to(cr, x - 3 * s, y - 155 * s, x + 3 * s, y - 155 * s, x + 8 * s, y - 160 * s);
  setColor(cr, hex(0x2a1a14));
  cairo_set_line_width(cr, 2.5 * s);
  cairo_stroke(cr);
}

// The random seed comes from the position, so a bush looks the same on the English and the Hindi
// page while bushes at different spots differ: (60, 515) gives 935 and (470, 512) gives 3802. The
// sum must not be negative, because it is converted to an unsigned type. Rose centres stay within
// three quarters of the radius, so the flowers keep to the leaves.
void roseBush(cairo_t* cr, double x, double y, double r, uint32_t rose) {
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
  radialFill(cr, x - r * 0.3, y - r * 0.3, r * 1.4, hex(0x5ab04a), hex(0x2a6a2a));
  Rng rng(static_cast<uint64_t>(x * 7 + y));
  for (int i = 0; i < 6; ++i) {
    const double a = rng.range(0, 2 * kPi), d = rng.range(0.2, 0.75) * r;
    drawRose(cr, x + d * std::cos(a), y + d * std::sin(a), r * 0.22, hex(rose));
  }
}

// The glow goes down first so that the bowl and flame stay crisp on top of it. The flame's foot
// and the bowl's rim share the height y - 6 * s, and the bowl sags to about y + 3 * s, so y is
// close to the lamp's underside.
void diya(cairo_t* cr, double x, double y, double s) {
  softGlow(cr, x, y - 14 * s, 36 * s, hex(0xffc850, 0.55));
  cairo_move_to(cr, x - 16 * s, y - 6 * s);
  cairo_curve_to(cr, x - 12 * s, y + 6 * s, x + 12 * s, y + 6 * s, x + 16 * s, y - 6 * s);
  cairo_close_path(cr);
  fill(cr, hex(0xc8682a));
  cairo_move_to(cr, x, y - 28 * s);
  cairo_curve_to(cr, x + 8 * s, y - 16 * s, x + 6 * s, y - 6 * s, x, y - 6 * s);
  cairo_curve_to(cr, x - 6 * s, y - 6 * s, x - 8 * s, y - 16 * s, x, y - 28 * s);
  linearFill(cr, 0, y - 28 * s, 0, y - 6 * s, hex(0xff6a1a), hex(0xfff0a0));
}

void flames(cairo_t* cr, double x, double y, double s) {
  softGlow(cr, x, y - 60 * s, 140 * s, hex(0xffa030, 0.6));
  // Each row holds a sideways offset, a size factor and a colour. The colour is kept as a double
  // beside the other two, which is exact for 24 bits, and is cast back at the fill. Order matters:
  // the big tongue is at the back and the small pale core comes last. At s = 1.2 they are 144 and
  // about 79 high.
  const double parts[][3] = {{0, 1.0, 0xff6a1a}, {-24, 0.7, 0xff8a1a}, {24, 0.75, 0xff8a1a}, {0, 0.55, 0xffe06a}};
  for (const auto& p : parts) {
    const double cx = x + p[0] * s, h = 120 * s * p[1], w = 40 * s * p[1];
    cairo_move_to(cr, cx, y - h);
    cairo_curve_to(cr, cx + w, y - h * 0.5, cx + w, y, cx, y);
    cairo_curve_to(cr, cx - w, y, cx - w, y - h * 0.5, cx, y - h);
    fill(cr, hex(static_cast<uint32_t>(p[2]), 0.9));
  }
}

// Scatters petals over the upper 70 percent of the ground, down to row 392, with the colours taken
// in turn. The fixed seed repeats the same scatter in both languages of a page.
void confetti(cairo_t* cr, uint64_t seed, int count) {
  Rng rng(seed);
  const uint32_t colors[] = {0xff5a8a, 0xffd24a, 0x5ac8f0, 0x8ae05a, 0xffffff};
  for (int i = 0; i < count; ++i) {
    petalPath(cr, rng.range(0, kPicW), rng.range(0, kPicH * 0.7), 9, 5, rng.range(0, 6.3));
    fill(cr, hex(colors[i % 5], 0.9));
  }
}

void henna(cairo_t* cr, double x, double y, double s) {
  // An open palm with henna vines.
  const Rgba skin = hex(0xf0c090), ink = hex(0x8a2a10);
  ellipse(cr, x, y, 80 * s, 95 * s);
  fill(cr, skin);
  for (int i = 0; i < 4; ++i) {
    // The four fingers stand at -54, -18, 18 and 54 from the palm's middle. The inner two end 180
    // * s up and the outer two 150 * s, and the round cap adds another 15 * s. On page 6 the
    // tallest tip is at 360 - 195 * 1.2 = 126, well below the cropped rows.
    const double fx = x - 54 * s + i * 36 * s;
    cairo_move_to(cr, fx, y - 60 * s);
    cairo_line_to(cr, fx, y - (150 + (i == 1 || i == 2 ? 30 : 0)) * s);
    setColor(cr, skin);
    cairo_set_line_width(cr, 30 * s);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    for (int k = 0; k < 3; ++k) {
      cairo_arc(cr, fx, y - (95 + k * 22) * s, 6 * s, 0, 2 * kPi);
      setColor(cr, ink);
      cairo_set_line_width(cr, 2 * s);
      cairo_stroke(cr);
    }
  }
  // The thumb relies on the round cap set in the finger loop above.
  cairo_move_to(cr, x + 70 * s, y - 10 * s);
  cairo_line_to(cr, x + 130 * s, y - 70 * s);
  setColor(cr, skin);
  cairo_set_line_width(cr, 32 * s);
  cairo_stroke(cr);
  // An alpha of 0 makes the petal colour fully transparent, so the skin shows through the middle
  // motif.
  drawFlower(cr, x, y, 34 * s, 8, hex(0xc85a2a, 0.0), ink);
  for (int ring = 1; ring <= 3; ++ring) {
    cairo_arc(cr, x, y, ring * 18 * s, 0, 2 * kPi);
    setColor(cr, ink);
    cairo_set_line_width(cr, 2.2 * s);
    cairo_stroke(cr);
  }
  // Twelve petals, one every 30 degrees, are centred 54 * s from the middle, exactly on the third
  // ring, so ring and petals have to be resized together.
  for (int i = 0; i < 12; ++i) {
    const double a = i * kPi / 6;
    petalPath(cr, x + 54 * s * std::cos(a), y + 54 * s * std::sin(a), 16 * s, 6 * s, a + kPi / 2);
    setColor(cr, ink);
    cairo_set_line_width(cr, 2 * s);
    cairo_stroke(cr);
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// The hooves stand at y and the horse faces right. The legs are painted first and reach up to y -
// 60 * s; the body, whose underside is at y - 48 * s, then covers their tops.
void horse(cairo_t* cr, double x, double y, double s) {
  const Rgba white = hex(0xfafafa), shade = hex(0xc8c8d0);
  for (double lx : {-40.0, -25.0, 30.0, 45.0}) {
    cairo_rectangle(cr, x + lx * s, y - 60 * s, 10 * s, 60 * s);
    fill(cr, shade);
  }
  ellipse(cr, x, y - 80 * s, 70 * s, 32 * s);
  fill(cr, white);
  // The neck rising to the head, the head turned a little down, an ear, an eye and the mane.
  cairo_move_to(cr, x + 40 * s, y - 104 * s);
  cairo_curve_to(cr, x + 58 * s, y - 130 * s, x + 70 * s, y - 150 * s, x + 78 * s, y - 160 * s);
  cairo_line_to(cr, x + 96 * s, y - 146 * s);
  cairo_curve_to(cr, x + 86 * s, y - 120 * s, x + 80 * s, y - 100 * s, x + 66 * s, y - 84 * s);
  cairo_close_path(cr);
  fill(cr, white);
  // The head is drawn around its own origin and turned by 0.55 radians, which tips the muzzle down
  // because y points down. Without the restore, the ear, eye, mane and everything after them would
  // be shifted and tilted too.
  cairo_save(cr);
  cairo_translate(cr, x + 98 * s, y - 146 * s);
  cairo_rotate(cr, 0.55);
  ellipse(cr, 0, 0, 26 * s, 11 * s);
  fill(cr, white);
  ellipse(cr, 20 * s, 1 * s, 8 * s, 8 * s);
  fill(cr, hex(0xe8dcdc));
  cairo_arc(cr, 22 * s, 2 * s, 1.6 * s, 0, 2 * kPi);
  fill(cr, hex(0x5a4a4a));
  cairo_restore(cr);
  cairo_move_to(cr, x + 76 * s, y - 160 * s);
  cairo_line_to(cr, x + 74 * s, y - 176 * s);
  cairo_line_to(cr, x + 86 * s, y - 162 * s);
  cairo_close_path(cr);
  fill(cr, white);
  cairo_arc(cr, x + 92 * s, y - 152 * s, 2.4 * s, 0, 2 * kPi);
  fill(cr, hex(0x2a1a14));
  // The five strands of the mane are collected as separate segments of one path and stroked
  // together after the loop; each is 7 * s further back and 13 * s lower than the last, following
  // the neck.
  for (int k = 0; k < 5; ++k) {
    cairo_move_to(cr, x + (74 - k * 7) * s, y - (158 - k * 13) * s);
    cairo_line_to(cr, x + (64 - k * 7) * s, y - (150 - k * 13) * s);
  }
  setColor(cr, shade);
  cairo_set_line_width(cr, 4 * s);
  cairo_stroke(cr);
  cairo_move_to(cr, x - 68 * s, y - 90 * s);
  cairo_curve_to(cr, x - 100 * s, y - 80 * s, x - 95 * s, y - 40 * s, x - 90 * s, y - 30 * s);
  setColor(cr, shade);
  cairo_set_line_width(cr, 8 * s);
  cairo_stroke(cr);
  // Saddle cloth and garland.
  cairo_rectangle(cr, x - 30 * s, y - 110 * s, 60 * s, 40 * s);
  fill(cr, hex(0xd8203a));
  drawGarland(cr, x + 60 * s, y - 120 * s, x + 90 * s, y - 100 * s, 20 * s, 4 * s, hex(0xff8a12), hex(0xffd21f));
}

// Draws one scene in picture coordinates, 536 by 560; the caller has already set the clip and the
// offset. Scenes are painted back to front, so the order of calls decides what stands in front.
// Any transform a case sets must be undone before it ends, or before it draws in picture
// coordinates again. Page 10 is the default case, so any number without a case of its own would
// get the farewell scene.
void pictureFor(cairo_t* cr, int page) {
  switch (page) {
    case 1:
      sky(cr, 0x8fd0ff, 0xe0f4ff);
      paintCloud(cr, 40, 60, 160, 70);
      paintCloud(cr, 320, 40, 190, 80);
      cairo_rectangle(cr, 0, 380, kPicW, 180);
      linearFill(cr, 0, 380, 0, kPicH, hex(0x6ab8e0), hex(0x2a6a9a));
      paintPalace(cr, 268, 380, 1.15, 0xfff4f0, 0xffe0ec);
      // The near shore, where she stands, with the lake behind her.
      cairo_move_to(cr, 0, 500);
      cairo_curve_to(cr, 150, 478, 390, 478, kPicW, 496);
      cairo_line_to(cr, kPicW, kPicH);
      cairo_line_to(cr, 0, kPicH);
      cairo_close_path(cr);
      linearFill(cr, 0, 480, 0, kPicH, hex(0x8fd468), hex(0x4e9a3a));
      roseBush(cr, 60, 515, 34, 0xff7aa8);
      roseBush(cr, 470, 512, 38, 0xe8203a);
      princess(cr, 268, 540, 0.8, 0xe8406a);
      break;
    case 2:
      sky(cr, 0xa8e0ff, 0xf0fff0);
      ground(cr, 300, 0x8fd468, 0x4e9a3a);
      // These five bushes come before the prince and the two larger ones after him, which places
      // him in the middle of the garden.
      for (int i = 0; i < 5; ++i) roseBush(cr, 50 + i * 110, 320 + (i % 2) * 30, 50, i % 2 ? 0xe8203a : 0xff7aa8);
      prince(cr, 270, 520, 1.0, 0xf2a21a);
      roseBush(cr, 80, 520, 60, 0xff7aa8);
      roseBush(cr, 470, 530, 65, 0xe8203a);
      break;
    case 3:
      sky(cr, 0xff8a5a, 0xffd27a);
      softGlow(cr, 268, 250, 120, hex(0xfff0a0));
      ground(cr, 330, 0x9ad078, 0x4e8a3a);
      ellipse(cr, 268, 430, 130, 40);
      radialFill(cr, 268, 420, 140, hex(0x9ee0ff), hex(0x2a88c8));
      cairo_rectangle(cr, 260, 340, 16, 90);
      fill(cr, hex(0xe8e0d8));
      // Seven jets leave the same spout at (268, 340). The factor i fans them out, from 150 to the
      // left to 150 to the right, with the middle one falling straight down.
      for (int i = -3; i <= 3; ++i) {
        cairo_move_to(cr, 268, 340);
        cairo_curve_to(cr, 268 + i * 20, 290, 268 + i * 40, 320, 268 + i * 50, 410);
        setColor(cr, hex(0xd8f4ff, 0.8));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
      }
      princess(cr, 130, 530, 0.9, 0xe8406a);
      prince(cr, 410, 530, 0.95, 0xf2a21a);
      heartPath(cr, 268, 200, 18);
      fill(cr, hex(0xff5a7a));
      break;
    case 4: {
      // The hall is drawn at the size of the full frame, so it is squeezed to the picture's
      // ground, by different factors across and down. The restore returns to picture units for the
      // figures.
      cairo_save(cr);
      cairo_scale(cr, static_cast<double>(kPicW) / kFrameW, static_cast<double>(kPicH) / kFrameH * 1.0);
      drawHall(cr, 4);
      cairo_restore(cr);
      prince(cr, 160, 530, 0.9, 0xf2a21a);
      princess(cr, 370, 530, 0.9, 0xe8406a);
      // The king with his crown, between them and behind.
      prince(cr, 268, 470, 0.7, 0x8a3ab8);
      // The king is the prince's figure at 0.7. His turban tops out at 470 - 200 * 0.7 = 330, so a
      // star centred at 325 sits on it as the crown. He does not overlap the couple, so being
      // painted after them does no harm; his size and higher feet set him back.
      starPath(cr, 268, 325, 16, 7, 5);
      fill(cr, hex(0xf2c24a));
      confetti(cr, 4, 60);
      break;
    }
    case 5:
      sky(cr, 0xfff2a0, 0xffd24a);
      for (int i = 0; i < 4; ++i) drawGarland(cr, i * 134, 10, (i + 1) * 134, 10, 50, 9, hex(0xff8a12), hex(0xffe04a));
      ground(cr, 420, 0xf0c060, 0xc89030);
      princess(cr, 268, 520, 1.0, 0xffd21f);
      princess(cr, 100, 530, 0.8, 0x3aa84a);
      princess(cr, 436, 530, 0.8, 0xff8a12);
      for (double x : {190.0, 350.0}) {
        ellipse(cr, x, 520, 28, 12);
        fill(cr, hex(0xc8682a));
        ellipse(cr, x, 514, 22, 7);
        fill(cr, hex(0xffd21f));
      }
      confetti(cr, 5, 40);
      break;
    case 6:
      sky(cr, 0x2a8a5a, 0x0f5a3a);
      for (int i = 0; i < 30; ++i) {
        // A fresh generator for each flower, seeded by its index, means that changing the count
        // adds or removes flowers without moving the others. The stars of page 8 work the same
        // way.
        Rng rng(600 + i);
        drawFlower(cr, rng.range(0, kPicW), rng.range(0, kPicH), rng.range(8, 16), 6, hex(0xffd24a, 0.7), hex(0xff8a12));
      }
      henna(cr, 268, 360, 1.2);
      break;
    case 7:
      sky(cr, 0x5a0a2a, 0xa01848);
      softGlow(cr, 268, 300, 240, hex(0xffd070, 0.45));
      princess(cr, 268, 500, 1.6, 0xd0122c);
      // The lamps' flames reach up to about 540 - 28 * 1.2 = 506, just below the hem at 500, so
      // the row stands in front of the dress without covering it.
      for (int i = 0; i < 7; ++i) diya(cr, 50 + i * 73, 540, 1.2);
      break;
    case 8:
      sky(cr, 0x1a1a4a, 0x5a3a8a);
      for (int i = 0; i < 40; ++i) {
        Rng rng(800 + i);
        drawSparkle(cr, rng.range(0, kPicW), rng.range(0, 300), rng.range(2, 5), hex(0xffffff));
      }
      ground(cr, 420, 0x6a4a3a, 0x3a2a20);
      for (int i = 0; i < 6; ++i) {
        // The strings start at row 0, above the crop, so the lights seem to hang from somewhere
        // beyond the picture's edge. Each glow is centred 10 below the end of its string.
        cairo_move_to(cr, 40 + i * 90, 0);
        cairo_line_to(cr, 40 + i * 90, 60 + (i % 2) * 30);
        setColor(cr, hex(0x8a6a4a));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        softGlow(cr, 40 + i * 90, 70 + (i % 2) * 30, 30, hex(0xffc850, 0.8));
      }
      // The horse has to be painted before its rider. At 1.5 its saddle cloth spans rows 355 to
      // 415, and the rider's coat, with its hem at 452 - 45 * 0.8 = 416, ends right at the cloth's
      // lower edge. Moving or scaling one means adjusting the other.
      horse(cr, 250, 520, 1.5);
      // Astride: his coat on the saddle, his legs down the horse's near side.
      prince(cr, 250, 452, 0.8, 0xfff0d0);
      break;
    case 9:
      sky(cr, 0x7a1a1a, 0x3a0a0a);
      ground(cr, 420, 0xc86a3a, 0x7a3a1a);
      cairo_rectangle(cr, 198, 440, 140, 50);
      linearFill(cr, 0, 440, 0, 490, hex(0xc9643a), hex(0x7f3219));
      // The base of the fire is 5 below the top of the hearth and on its middle, 198 + 70 = 268,
      // so the flames seem to rise out of it.
      flames(cr, 268, 445, 1.2);
      princess(cr, 110, 540, 0.95, 0xd0122c);
      prince(cr, 430, 540, 1.0, 0xfff0d0);
      // Seven marks on the floor, to agree with the seven steps in this page's sentence.
      for (int i = 0; i < 7; ++i) {
        cairo_arc(cr, 80 + i * 63, 550, 7, 0, 2 * kPi);
        fill(cr, hex(0xffd24a));
      }
      break;
    default: {
      sky(cr, 0x2a2a70, 0xff9a7a);
      cairo_arc(cr, 440, 130, 36, 0, 2 * kPi);
      radialFill(cr, 430, 120, 44, hex(0xfffbe8), hex(0xe8e0c0));
      ground(cr, 420, 0xf4e0c0, 0xc89a6a);
      cairo_save(cr);
      const double k = 0.75;
      // Puts the point (384, 820) of the doli's own drawing at the bottom centre of the picture:
      // the offsets are 268 - 288 = -20 and 560 - 615 = -55, so 384 * 0.75 - 20 = 268 and 820 *
      // 0.75 - 55 = 560. The translation comes before the scale so that it is counted in picture
      // units.
      cairo_translate(cr, kPicW / 2.0 - 384 * k, 560 - 820 * k);
      cairo_scale(cr, k, k);
      // The body is drawn in two passes with the cushion and curtain between them, so that the
      // second pass can cover their edges. The order must be kept.
      drawDoliBody(cr, false);
      drawCushion(cr, 1);
      drawCurtain(cr, 1);
      drawDoliBody(cr, true);
      drawTopOption(cr, 1);
      drawDoliFlower(cr, 5);
      cairo_restore(cr);
      confetti(cr, 10, 50);
      break;
    }
  }
}

// Paints one page in one language and adds it to the pack; n runs from 1 to 10 and indexes the
// sentence and numeral tables without a check. Only the text, its font and the file name depend on
// the language, so both versions share one layout.
void page(Pack& pack, int n, bool hindi) {
  Canvas c(kPageW, kPageH);
  cairo_t* cr = c.cr();
  cairo_rectangle(cr, 0, 0, kPageW, kPageH);
  linearFill(cr, 0, 0, 0, kPageH, hex(0xfff8ec), hex(0xf6e6cc));
  // Below the window the page is endpaper: a faint lattice of gold flowers, calm enough to
  // pass between two pages without drawing the eye.
  for (int row = 0; row < 6; ++row) {
    const double y = kWindowH + 36 + row * 56;
    for (int col = 0; col < 8; ++col) {
      // Odd rows shift by half a step to form the lattice. Their eighth flower would land at 48 +
      // 483 + 34.5 = 565.5, past the limit of 546, so it is skipped and those rows hold seven.
      const double x = 48 + col * 69 + (row % 2 ? 34.5 : 0);
      if (x > kPageW - 30) continue;
      for (int k = 0; k < 6; ++k) {
        const double a = row * 0.3 + k * kPi / 3;
        petalPath(cr, x + 6 * std::cos(a), y + 6 * std::sin(a), 7, 4, a + kPi / 2);
        fill(cr, hex(0xd8a030, 0.12));
      }
      cairo_arc(cr, x, y, 2.5, 0, 2 * kPi);
      fill(cr, hex(0xd8a030, 0.16));
    }
  }
  roundedRect(cr, 6, 6, kPageW - 12, kWindowH - 12, 20);
  setColor(cr, hex(0xd8a030));
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  // Cairo can only narrow a clip, so the save and restore are what lift it again, together with
  // the offset. The offset is 156 - 64 = 92, which puts picture row 64 at the top of the opening
  // and row 560 at its foot, 652.
  cairo_save(cr);
  roundedRect(cr, kPicX, kPicY, kPicW, kPicShownH, 18);
  cairo_clip(cr);
  cairo_translate(cr, kPicX, kPicY - kPicCrop);
  pictureFor(cr, n);
  cairo_restore(cr);
  // Clipping consumed the path, so the outline is traced again. Stroking it after the restore
  // keeps the full width of 5 and covers the clipped edge.
  roundedRect(cr, kPicX, kPicY, kPicW, kPicShownH, 18);
  setColor(cr, hex(0xb07a1a));
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  TextStyle t;
  t.family = hindi ? "Lohit Devanagari" : "Liberation Serif";
  t.size = hindi ? 30 : 32;
  t.bold = false;
  t.fill = hex(0x5a1030);
  t.maxWidth = kPageW - 70;
  drawText(cr, hindi ? kStory[n - 1].hindi : kStory[n - 1].english, kPageW / 2.0, kTextCentreY, t);
  for (int side = -1; side <= 1; side += 2) {
    drawFlower(cr, kPageW / 2.0 + side * 80, kNumberY, 10, 6, hex(0xff7aa8), hex(0xffd24a));
    cairo_move_to(cr, kPageW / 2.0 + side * 30, kNumberY);
    cairo_line_to(cr, kPageW / 2.0 + side * 64, kNumberY);
    setColor(cr, hex(0xd8a030));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  TextStyle num;
  num.family = t.family;
  num.size = 22;
  num.fill = hex(0xb07a1a);
  // One whole string per page number rather than per digit, which is why the last entry has two
  // characters.
  static const char* kDevanagariDigits[] = {"१", "२", "३", "४", "५", "६", "७", "८", "९", "१०"};
  drawText(cr, hindi ? kDevanagariDigits[n - 1] : std::to_string(n), kPageW / 2.0, kNumberY, num);
  // The language prefix and the number, counted from 1, make up the name, as in hindi_story_3.png.
  pack.addImage(std::string(hindi ? "hindi_story_" : "english_story_") + std::to_string(n) + ".png", c.surface());
}

// The card behind the pages: a soft parchment book page with a floral corner pattern.
void card(Pack& pack) {
  // As large as the frame, not as a page. The fixed seed keeps the scatter of half-transparent
  // flowers the same from run to run.
  Canvas c(kFrameW, kFrameH);
  cairo_t* cr = c.cr();
  cairo_rectangle(cr, 0, 0, kFrameW, kFrameH);
  linearFill(cr, 0, 0, 0, kFrameH, hex(0xfbe8f0), hex(0xf2c8d8));
  Rng rng(91);
  for (int i = 0; i < 60; ++i) drawFlower(cr, rng.range(0, kFrameW), rng.range(0, kFrameH), rng.range(8, 18), 6, hex(0xffffff, 0.5), hex(0xffd24a, 0.5));
  pack.addImage("story_card_1.png", c.surface());
}

// The frame over the pages: an ornate book cover with a window where the pages scroll
// (576 x 688 centred at (384, 456.5) in the frame, y up).
void frame(Pack& pack) {
  Canvas c(kFrameW, kFrameH);
  cairo_t* cr = c.cr();
  // Turns the window's centre from y up to cairo's y down: the left edge is 384 - 288 = 96, and
  // the top is the frame height less 456.5 less half of 688. The width and height equal kPageW and
  // kWindowH and must change along with them.
  const double wx = 96, wy = kFrameH - 456.5 - 344, ww = 576, wh = 688;
  // Under the even-odd rule the inner rectangle becomes a hole in the cover, so the window stays
  // unpainted and the pages show through. The rule persists in the context and is therefore set
  // back right after the fill.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  roundedRect(cr, 30, 120, kFrameW - 60, kFrameH - 160, 40);
  roundedRect(cr, wx, wy, ww, wh, 20);
  linearFill(cr, 0, 120, 0, kFrameH - 40, hex(0xa0184a), hex(0x5a0a2a));
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // The gold rim is centred 8 outside the window and is 10 wide, so it covers from 3 to 13 outside
  // and never narrows the opening.
  roundedRect(cr, wx - 8, wy - 8, ww + 16, wh + 16, 26);
  setColor(cr, hex(0xf2c24a));
  cairo_set_line_width(cr, 10);
  cairo_stroke(cr);
  roundedRect(cr, 42, 132, kFrameW - 84, kFrameH - 184, 32);
  setColor(cr, hex(0xf2c24a));
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  for (int i = 0; i < 13; ++i) {
    drawFlower(cr, 60 + i * 54, 145, 9, 6, hex(0xffd24a), hex(0xff6a9a));
    drawFlower(cr, 60 + i * 54, kFrameH - 60, 9, 6, hex(0xffd24a), hex(0xff6a9a));
  }
  for (int i = 0; i < 14; ++i) {
    drawFlower(cr, 60, 190 + i * 52, 8, 6, hex(0xffd24a), hex(0xff6a9a));
    drawFlower(cr, kFrameW - 60, 190 + i * 52, 8, 6, hex(0xffd24a), hex(0xff6a9a));
  }
  TextStyle t;
  t.family = "Liberation Serif";
  t.size = 30;
  t.italic = true;
  t.fill = hex(0xffe08a);
  t.outline = hex(0x3a0418);
  t.outlineWidth = 2;
  // In the top border, clear of the window and of the page number at the window's foot.
  drawText(cr, "The Royal Wedding", 384, 184, t);
  pack.addImage("story_bg_1.png", c.surface());
}

}  // namespace

// Adds 22 images: the card, the frame and ten pages in each of two languages. Each is painted on a
// canvas of its own, so no drawing state passes from one to the next.
void drawStory(Pack& pack) {
  card(pack);
  frame(pack);
  for (int n = 1; n <= 10; ++n) {
    page(pack, n, false);
    page(pack, n, true);
  }
}

}  // namespace assetgen
