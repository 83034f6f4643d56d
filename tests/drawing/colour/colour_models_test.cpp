/*
 * Checks colours as values: their text form, conversion between models, the white, grey and spot
 * predicates, naming, blending and the packed hex fields. Most tests are tables of cases run
 * through one function, with the text form of the colour as the failure message. Two kinds of
 * equality are used on purpose: == compares exactly, while isSameColour is the looser comparison.
 * Results that depend on the press profile are checked by bounds or a wide tolerance, the
 * arithmetic ones by exact or nearly exact numbers.
 */
#include "drawing/colour/colour_models.h"

#include <gtest/gtest.h>

namespace ovelin::drawing {
namespace {

// Fills the components directly, so the scale is that of the model: 0 to 255 for CMY here,
// percentages for HSB saturation. Components left out are zero.
Colour model(ColorType type, std::array<double, 4> components) { return {type, components}; }
Colour spot(std::string name, Cmyk equivalent, double tint) {
    return Colour::spot(share(Ink{std::move(name), equivalent}), tint);
}

// The list holds what is hard to write as text: 33.333333333333336 needs full double precision,
// and "Gold, warm" has the separator in its name. The name can hold a comma because it is the last
// field of the line.
TEST(ColourText, EveryModelReadsBackExactly) {
    const Colour colours[] = {
        Colour::black(),
        Colour::cmyk(12.5, 0.1, 33.333333333333336, 0),
        model(ColorType::CMY, {10, 20, 30}),
        Colour::rgb(255, 128.25, 0),
        model(ColorType::HSB, {240, 100, 80}),
        model(ColorType::HLS, {120, 50, 100}),
        Colour::gray(128),
        model(ColorType::BlackAndWhite, {1}),
        model(ColorType::YIQ, {150, 20.5, 10}),
        model(ColorType::Lab, {60, -40, 50}),
        Colour::registration(),
        spot("Gold, warm", {0, 20, 60, 20}, 40),
        spot("金色", {}, 100),
    };
    for (const Colour& colour : colours) {
        const std::string text = colourToString(colour);
        const auto back = parseColour(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, colour) << text;
        EXPECT_TRUE(isSameColour(*back, colour)) << text;
    }
    // A process colour is written as model, USER, its own components and a closing 0, so CMYK has
    // five numbers and RGB four. A spot colour has its tint first, then the four parts of its
    // equivalent, then the name.
    EXPECT_EQ(colourToString(Colour::black()), "CMYK,USER,0,0,0,100,0");
    EXPECT_EQ(colourToString(Colour::cmyk(100, 0, 0, 0)), "CMYK,USER,100,0,0,0,0");
    EXPECT_EQ(colourToString(Colour::rgb(255, 128, 0)), "RGB,USER,255,128,0,0");
    EXPECT_EQ(colourToString(spot("PMS 877", {0, 0, 0, 40}, 50)), "SPOT,USER,50,0,0,0,40,PMS 877");
    // No colour is written as empty text, which the parser refuses; it is the one value here that
    // doesn't read back.
    EXPECT_EQ(colourToString({}), "");
}

// The cases cover a wrong number of fields, lower-case model names, an unknown second field, text
// and nan as numbers, and values just out of range, such as 100.5 for an ink, -129 for a Lab axis
// or 101 for a tint.
TEST(ColourText, RejectsWhatIsNotAColour) {
    for (const char* text :
         {"", "CMYK", "CMYK,USER,0,0,0", "CMYK,USER,0,0,0,100", "CMYK,USER,0,0,0,x,0",
          "CMYK,USER,0,0,0,100,0,7", "cmyk,USER,0,0,0,100,0", "RGB,OTHER,1,2,3,0", "SPOT,USER,50,0,0,0",
          "PANTONE,USER,1,0", "CMYK,USER,0,0,0,nan,0", "CMYK,USER,0,0,0,100.5,0", "RGB,USER,-1,0,0,0",
          "LAB,USER,50,-129,0,0", "SPOT,USER,101,0,0,0,0,Gold", "SPOT,USER,50,0,0,0,200,Gold"})
        EXPECT_FALSE(parseColour(text)) << text;
}

// The numbers show the scales: RGB blue 204 is 204 / 255 = 80 % brightness, grey 51 is 100 * (1 -
// 51 / 255) = 80 % black, and CMY is 255 minus RGB. YIQ has its neutral point at 128 on the last
// two axes. An ink's equivalent is scaled by its tint, so 60 at 50 % gives 30.
TEST(ColourConversion, ProcessModelsAgreeOnPlainColours) {
    struct Case {
        Colour from;
        ColorType to;
        std::array<double, 4> expected;
        double tolerance;
    } cases[] = {
        {Colour::rgb(255, 0, 0), ColorType::HSB, {0, 100, 100}, 1e-9},
        {Colour::rgb(0, 0, 204), ColorType::HSB, {240, 100, 80}, 1e-9},
        {Colour::rgb(0, 255, 0), ColorType::HLS, {120, 50, 100}, 1e-9},
        {model(ColorType::HLS, {120, 50, 100}), ColorType::RGB, {0, 255, 0}, 1e-9},
        {model(ColorType::HSB, {300, 50, 100}), ColorType::RGB, {255, 127.5, 255}, 1e-9},
        {Colour::rgb(10, 20, 30), ColorType::CMY, {245, 235, 225}, 1e-9},
        {Colour::rgb(255, 255, 255), ColorType::YIQ, {255, 128, 128}, 0},
        {Colour::rgb(100, 100, 100), ColorType::YIQ, {100, 128, 128}, 1e-9},
        {Colour::rgb(255, 0, 0), ColorType::YIQ, {76.245, 255, 179.38}, 0.01},
        {Colour::gray(51), ColorType::CMYK, {0, 0, 0, 80}, 1e-9},
        {Colour::cmyk(0, 0, 0, 80), ColorType::Gray, {51}, 1e-9},
        {Colour::rgb(100, 100, 100), ColorType::Gray, {100}, 1e-9},
        // as light as its luma in the YIQ model, not black for the press's cyan out of the screen's gamut
        {Colour::cmyk(100, 0, 0, 0), ColorType::Gray, {129.19, 0, 0, 0}, 0.01},
        {model(ColorType::CMY, {255, 0, 127.5}), ColorType::CMYK, {100, 0, 50, 0}, 1e-9},
        {Colour::registration(50), ColorType::CMYK, {50, 50, 50, 50}, 1e-9},
        {spot("Gold", {0, 20, 60, 20}, 50), ColorType::CMYK, {0, 10, 30, 10}, 1e-9},
        {Colour::gray(200), ColorType::BlackAndWhite, {1}, 0},
        {Colour::cmyk(0, 0, 0, 60), ColorType::BlackAndWhite, {0}, 0},
        {Colour::rgb(255, 255, 255), ColorType::Lab, {100, 0, 0}, 0},
        {Colour::cmyk(0, 0, 0, 0), ColorType::RGB, {255, 255, 255}, 0},
        {Colour::rgb(250, 250, 250), ColorType::Lab, {98.27, 0, 0}, 0.01},
    };
    for (const Case& c : cases) {
        const Colour converted = convertColour(c.from, c.to);
        EXPECT_EQ(converted.type, c.to) << colourToString(c.from);
        // All four components are compared, also for models that use fewer. The expected arrays
        // are zero-filled, so a conversion to grey must leave the other three at zero.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(converted.components[i], c.expected[i], c.tolerance)
                << colourToString(c.from) << " -> " << colourToString(converted);
    }
}

TEST(ColourConversion, RoundTripsThroughEachModel) {
    const Colour rgb = Colour::rgb(200, 90, 30);
    for (const ColorType via : {ColorType::HSB, ColorType::HLS, ColorType::YIQ, ColorType::CMY}) {
        const Colour back = convertColour(convertColour(rgb, via), ColorType::RGB);
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(back.components[i], rgb.components[i], 1e-6) << int(via);
    }
    // Whatever comes out of a conversion is a colour that its text reads back.
    for (const Colour& from : {Colour::rgb(0, 0, 51), Colour::rgb(153, 204, 255),
                               Colour::cmyk(100, 100, 0, 0), Colour{ColorType::Lab, {100, 127, -128}}})
        for (const ColorType to : {ColorType::CMYK, ColorType::RGB, ColorType::Lab, ColorType::HSB,
                                   ColorType::HLS, ColorType::YIQ})
            EXPECT_TRUE(parseColour(colourToString(convertColour(from, to))))
                << colourToString(from) << int(to);
    // The way through Lab is held to 1.5 levels out of 255, far wider than the 1e-6 of the purely
    // arithmetic models above.
    const Colour viaLab = convertColour(convertColour(rgb, ColorType::Lab), ColorType::RGB);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(viaLab.components[i], rgb.components[i], 1.5);
}

TEST(ColourConversion, GoesThroughThePressProfileOnlyWhenLeavingCmyk) {
    // Process CMYK is kept exactly; a plain complement would give 100, 100, 0, 0 for this blue.
    const Colour cmyk = Colour::cmyk(12.5, 40, 0, 3);
    EXPECT_EQ(convertColour(cmyk, ColorType::CMYK), cmyk);
    const Colour blue = convertColour(Colour::rgb(0, 0, 255), ColorType::CMYK);
    // Only bounds are given, because the exact inks come from the profile. Magenta below 95 and
    // cyan above 60 are enough to tell the result from the plain complement.
    EXPECT_GT(blue.components[0], 60);
    EXPECT_LT(blue.components[1], 95);
    EXPECT_LT(blue.components[2], 10);

    // Screen colours of inks are the press's: black ink is not pure black.
    const auto black = toScreenRgb(Colour::black());
    EXPECT_GT(black[0], 10);
    EXPECT_LT(black[0], 80);
    EXPECT_EQ(toScreenRgb(Colour::cmyk(0, 0, 0, 0)), (std::array<uint8_t, 3>{255, 255, 255}));
    // A colour that is already RGB reaches the screen unchanged, and unprinted paper is full
    // white.
    EXPECT_EQ(toScreenRgb(Colour::rgb(10, 20, 30)), (std::array<uint8_t, 3>{10, 20, 30}));
    const auto cyan = toScreenRgb(Colour::cmyk(100, 0, 0, 0));
    EXPECT_LT(cyan[0], 60);
    EXPECT_GT(cyan[2], 180);
}

// White counts as grey too, whatever the model. A spot colour isn't grey even at tint 0, where it
// is white, and registration and no colour are neither. One level off in one channel, 255, 254,
// 255, is enough to lose both.
TEST(ColourTests, WhiteGreySpotAndSameness) {
    struct Case {
        Colour colour;
        bool white, gray, spot;
    } cases[] = {
        {Colour::cmyk(0, 0, 0, 0), true, true, false},
        {Colour::black(), false, true, false},
        {Colour::cmyk(0, 100, 0, 0), false, false, false},
        {Colour::rgb(255, 255, 255), true, true, false},
        {Colour::rgb(255, 254, 255), false, false, false},
        {Colour::gray(255), true, true, false},
        {model(ColorType::HSB, {30, 0, 100}), true, true, false},
        {model(ColorType::Lab, {100, 0, 0}), true, true, false},
        {model(ColorType::YIQ, {200, 128, 128}), false, true, false},
        {spot("Gold", {0, 20, 60, 20}, 0), true, false, true},
        {spot("Gold", {0, 20, 60, 20}, 30), false, false, true},
        {Colour::registration(), false, false, false},
        {Colour{}, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isWhite(c.colour), c.white) << colourToString(c.colour);
        EXPECT_EQ(isGray(c.colour), c.gray) << colourToString(c.colour);
        EXPECT_EQ(isSpot(c.colour), c.spot) << colourToString(c.colour);
    }
    EXPECT_TRUE(isCmyk(Colour::black()));
    EXPECT_FALSE(isCmyk(Colour::rgb(0, 0, 0)));

    // Spot colours are compared by ink name and tint; the differing equivalents don't matter.
    EXPECT_TRUE(isSameColour(spot("Gold", {0, 20, 60, 20}, 30), spot("Gold", {1, 2, 3, 4}, 30)));
    EXPECT_FALSE(isSameColour(spot("Gold", {}, 30), spot("Gold", {}, 31)));
    EXPECT_FALSE(isSameColour(spot("Gold", {}, 30), spot("Silver", {}, 30)));
    EXPECT_FALSE(isSameColour(Colour::black(), Colour::gray(0)));
    // A difference of 0.4 is still the same colour and 0.5 no longer is. The model must match as
    // well, so CMYK black and grey 0 differ.
    EXPECT_TRUE(isSameColour(Colour::cmyk(10, 0, 0, 0), Colour::cmyk(10.4, 0, 0, 0)));
    EXPECT_FALSE(isSameColour(Colour::cmyk(10, 0, 0, 0), Colour::cmyk(10.5, 0, 0, 0)));
    EXPECT_FALSE(isSameColour({}, {}));  // No colour equals nothing.
}

// The second argument puts the model's name in front. A spot colour gives its ink's name alone,
// without the tint of 30.
TEST(ColourNames, DescribeTheModelOrNameTheInk) {
    EXPECT_EQ(colourName(Colour::cmyk(0, 100, 100, 0)), "C:0 M:100 Y:100 K:0");
    EXPECT_EQ(colourName(Colour::rgb(255, 128, 0), true), "RGB R:255 G:128 B:0");
    EXPECT_EQ(colourName(model(ColorType::Lab, {60, -40, 50})), "L:60 A:-40 B:50");
    EXPECT_EQ(colourName(spot("金色", {}, 30)), "金色");
}

// The third argument is the percentage of the first colour that stays: grey 0 at 25 with white
// gives 0.75 * 255 = 191.25. The result is in the first colour's model, although the white is
// given in CMYK.
TEST(ColourBlend, MixesTowardsTheOtherColour) {
    const Colour white = Colour::cmyk(0, 0, 0, 0);
    EXPECT_EQ(blendColours(Colour::cmyk(0, 100, 100, 0), white, 40), Colour::cmyk(0, 40, 40, 0));
    EXPECT_EQ(blendColours(Colour::rgb(255, 0, 0), white, 50), Colour::rgb(255, 127.5, 127.5));
    EXPECT_EQ(blendColours(Colour::gray(0), white, 25), Colour::gray(191.25));
    // Inks keep their plate.
    const Colour gold = spot("Gold", {0, 20, 60, 20}, 60);
    EXPECT_EQ(blendColours(gold, white, 50), spot("Gold", {0, 20, 60, 20}, 30));
    EXPECT_EQ(blendColours(Colour::registration(), white, 30), Colour::registration(30));
    // With a colour other than white the ink is lost to CMYK. Gold at 60 % is 0, 12, 36, 12; half
    // of it plus half of black gives 0, 6, 18, 6 + 50 = 56.
    EXPECT_EQ(blendColours(gold, Colour::black(), 50), Colour::cmyk(0, 6, 18, 56));
}

// Eight fields of four hex digits each make 32 digits. The first tells the model, and black's 100
// stands as 0064 in the fifth.
TEST(ModelFields, HexFormKeepsSixteenBitsAFieldBothWays) {
    EXPECT_EQ(modelFieldsToHex(modelFields(Colour::black())), "138A0000000000000064000000000000");
    EXPECT_EQ(colourFromModelFields(*modelFieldsFromHex("138A0000000000000064000000000000")),
              Colour::black());

    const Colour lab = model(ColorType::Lab, {60, -40, 50});
    const std::string hex = modelFieldsToHex(modelFields(lab));
    // The third field holds -40 as sixteen-bit two's complement: 65536 - 40 = 65496, which is
    // FFD8.
    EXPECT_EQ(hex.substr(8, 4), "FFD8");
    EXPECT_EQ(colourFromModelFields(*modelFieldsFromHex(hex)), lab);

    // A field is read up to its first character that is not a digit.
    const auto fields = modelFieldsFromHex("138A00zz00X0000fFFFF000000000000");
    ASSERT_TRUE(fields);
    EXPECT_EQ((*fields)[1], 0);
    EXPECT_EQ((*fields)[2], 0);
    EXPECT_EQ((*fields)[3], 0xF);
    EXPECT_EQ((*fields)[4], 65535);
    // One digit short of 32 refuses the whole text, unlike a bad digit inside a field.
    EXPECT_FALSE(modelFieldsFromHex("138A000000000000006400000000000"));
    EXPECT_FALSE(colourFromModelFields({5031}));
    EXPECT_FALSE(colourFromModelFields({}));

    // Spot colours find their ink again by the hash of its name.
    const Ink inks[] = {{"Silver", {0, 0, 0, 30}}, {"Gold", {0, 20, 60, 20}}};
    const Colour gold = spot("Gold", {0, 20, 60, 20}, 40);
    const auto stored = modelFieldsFromHex(modelFieldsToHex(modelFields(gold)));
    EXPECT_TRUE(isSameColour(*colourFromModelFields(*stored, inks), gold));
    // Without a list of inks the name can't be recovered from its hash. The colour still comes
    // back, with an empty name and the equivalent that the fields carry.
    const Colour unknown = *colourFromModelFields(*stored);
    EXPECT_EQ(unknown.ink->name, "");
    EXPECT_EQ(unknown.ink->equivalent, (Cmyk{0, 20, 60, 20}));
}

}  // namespace
}  // namespace ovelin::drawing
