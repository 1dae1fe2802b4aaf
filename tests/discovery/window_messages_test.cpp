/*
 * Tests the texts of the error box and of the startup error. The box shows the innermost
 * exception's message with a full stop added. The startup text names the exception class, the
 * module and an address of sixteen hex digits. A local exception raised from an out-of-line
 * function checks that this address lies inside that function.
 */
#include "discovery/window_messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "discovery/image_address.h"
#include "transport/exception.h"

// Outside any namespace, so that its readable name is the plain class name.
class ETestStartupFailure : public EException {
  public:
    using EException::EException;
};

namespace {

// noinline keeps a function body of its own, so the raise has an address range to be checked
// against.
[[gnu::noinline]] void FailToStart() {
    throw ETestStartupFailure("Le socket ne peut pas être lié");
}

struct TFullStopCase {
    const char* Message;
    const char* Text;
};

TEST(ErrorBoxText, AddsAFullStopAfterACharacterAboveIt) {
    // The cases set the limit at the full stop, 0x2E: an ending "!", "-" (0x2D) or "." gets no
    // stop; "/" (0x2F) and "é" get one; empty stays empty.
    const TFullStopCase cases[] = {
        {"Erreur d'écriture dans le flux", "Erreur d'écriture dans le flux."},
        {"Le réseau est inaccessible.", "Le réseau est inaccessible."},
        {"Échec !", "Échec !"},
        {"valeur -", "valeur -"},     // hyphen, 0x2D
        {"dossier /", "dossier /."},  // slash, 0x2F
        {"é", "é."},
        {"", ""},
    };
    for (const TFullStopCase& c : cases) {
        EXPECT_EQ(ErrorBoxText(EException(c.Message)), c.Text) << c.Message;
    }
}

TEST(ErrorBoxText, ShowsTheInnermostMessage) {
    try {
        try {
            throw EException("Fichier introuvable");
        } catch (...) {
            // ErrorBoxText must go down past the outer "outer" message to the nested EException.
            std::throw_with_nested(std::runtime_error("outer"));
        }
    } catch (const std::exception& e) {
        EXPECT_EQ(ErrorBoxText(e), "Fichier introuvable.");
    }
}

TEST(StartupErrorText, NamesClassModuleAndAddress) {
    const TFullStopCase cases[] = {
        {"Impossible de lier le socket", "Impossible de lier le socket.\r\n"},
        {"Déjà lié.", "Déjà lié.\r\n"},
        {"", "\r\n"},
    };
    for (const TFullStopCase& c : cases) {
        // 0x4A3F10 comes out padded to 16 digits; an empty message leaves only the line end.
        EXPECT_EQ(StartupErrorText("EIdCouldNotBindSocket", "ferlune", 0x4A3F10, c.Message),
                  std::string("Exception EIdCouldNotBindSocket dans le module ferlune en "
                              "00000000004A3F10.\r\n") +
                      c.Text)
            << c.Message;
    }
}

// The address is where the exception was raised: inside the raising function.
TEST(StartupErrorText, PointsIntoTheFunctionThatRaised) {
    try {
        FailToStart();
        FAIL() << "FailToStart did not raise";
    } catch (const ETestStartupFailure& e) {
        const std::string text = StartupErrorText(e, "discovery_tests");
        const std::string head = "Exception ETestStartupFailure dans le module discovery_tests en ";
        ASSERT_EQ(text.substr(0, head.size()), head);
        EXPECT_EQ(text.substr(head.size() + 16), ".\r\nLe socket ne peut pas être lié.\r\n");

        unsigned long long address = 0;
        // Reads back the 16 address digits skipped above.
        ASSERT_EQ(std::sscanf(text.c_str() + head.size(), "%16llX", &address), 1);
        const std::uintptr_t function =
            ImageRelativeAddress(reinterpret_cast<const void*>(&FailToStart));
        ASSERT_NE(function, 0U);
        // The raise site lies after the function's start and within 256 bytes of it.
        EXPECT_GT(address, function);
        EXPECT_LT(address, function + 256);
    }
}

TEST(StartupErrorText, OtherExceptionsHaveNoAddress) {
    // A non-EException gets its std name and a zero address.
    EXPECT_EQ(StartupErrorText(std::runtime_error("hors service"), "ferlune"),
              "Exception std::runtime_error dans le module ferlune en 0000000000000000.\r\n"
              "hors service.\r\n");
}

}  // namespace
