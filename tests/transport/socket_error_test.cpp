/*
 * Checks the socket error types. Static assertions fix the inheritance that lets one catch clause
 * take both EIdSocketError and EIdNotASocket. A table drives RaiseSocketError through known,
 * unknown and zero codes, and the handle and stack errors' fixed messages are compared with their
 * arguments in place.
 */
#include "transport/socket_error.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <typeinfo>

#include "tests/transport/socket_test_support.h"
#include "transport/id_exception.h"
#include "transport/id_stack.h"

namespace {

// The catch in the raise test relies on this base; without it an EIdNotASocket would escape that
// clause.
static_assert(std::is_base_of_v<EIdSocketError, EIdNotASocket>);
static_assert(std::is_base_of_v<EIdException, EIdSocketError>);
static_assert(std::is_base_of_v<EException, EIdException>);
static_assert(std::is_base_of_v<EIdSocketHandleError, EIdPackageSizeTooBig>);
static_assert(std::is_base_of_v<EIdSocketHandleError, EIdCannotSetIPVersionWhenConnected>);
static_assert(std::is_base_of_v<EIdStackError, EIdStackSetSizeExceeded>);
static_assert(std::is_base_of_v<EIdStackError, EIdIPVersionUnsupported>);

// One expected outcome: NotASocket asks for EIdNotASocket as the exact type, and Message is the
// whole two-line text.
struct TRaiseCase {
    int Code;
    bool NotASocket;
    const char* Message;
};

TEST(SocketErrorTest, RaiseSocketErrorGivesTypeCodeAndTwoLineMessage) {
    const TRaiseCase cases[] = {
        {10013, false, "Erreur de socket n° 10013\r\nAccès refusé."},
        {10022, false, "Erreur de socket n° 10022\r\nArgument non valide."},
        {10038, true, "Erreur de socket n° 10038\r\nOpération socket sur cible non-socket."},
        {10040, false, "Erreur de socket n° 10040\r\nMessage trop long."},
        {10066, false, "Erreur de socket n° 10066\r\nRépertoire non vide"},
        {11001, false, "Erreur de socket n° 11001\r\nHôte non trouvé."},
        {12345, false, "Erreur de socket n° 12345\r\n"},  // outside the table: empty line
        {0, false, "Erreur de socket n° 0\r\n"},
    };
    const TStackUsage usage;
    for (const TRaiseCase& c : cases) {
        try {
            TIdStack::SharedStack()->RaiseSocketError(c.Code);
            ADD_FAILURE() << "no exception for " << c.Code;
        } catch (const EIdSocketError& e) {
            // typeid gives the dynamic type, so a subclass caught as EIdSocketError fails here
            // unless NotASocket names it; in this table only 10038 does.
            EXPECT_EQ(typeid(e), c.NotASocket ? typeid(EIdNotASocket) : typeid(EIdSocketError));
            EXPECT_EQ(e.LastError(), c.Code);
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

TEST(SocketErrorTest, HandleAndStackErrorMessages) {
    // The bounds appear in the order given, even when reversed as here.
    EXPECT_EQ(EIdInvalidPortRange(2000, 1000).Message(),
              "Etendue du port non valide (2000 - 1000)");
    EXPECT_EQ(EIdCanNotBindPortInRange(1000, 1002).Message(),
              "Liaison impossible dans l'étendue du port (1000 - 1002)");
    EXPECT_EQ(EIdPackageSizeTooBig().Message(), "Taille de package trop élevée.");
    EXPECT_EQ(EIdNotAllBytesSent().Message(), "Tous les octets n'ont pas été envoyés.");
    EXPECT_EQ(EIdIPVersionUnsupported().Message(),
              "La famille IPVersion / Adresse demandée n'est pas supportée.");
}

}  // namespace
