/*
 * Holds the program's user-facing texts in French and in English, one TScanTexts for each, and
 * FillIn, which puts values into their %s marks. The two tables must keep the same fields with the
 * same marks in the same order, since a caller fills either table with one argument list. Help
 * carries a single mark, the default request rate. Every other default in Help is written out
 * literally and must be changed by hand along with the constant it describes.
 */
#include "scan/scan_texts.h"

// Designated initializers must follow the declaration order of TScanTexts, and any field left out
// is value-initialized to an empty text. A new field therefore goes into both tables at the same
// place. NotANumberInRange takes the option, the given text, and the lowest and highest values, so
// with --rate and 0 it reads from 1 to 100000. NotASweepPrefix takes the option, the text and the
// smallest allowed prefix length. FamilyExcluded takes the target, the version digit and the
// option. BlockTooLarge takes the block and the prefix limit; its 65,536 addresses hold for a /16
// and a /112 alike.
const TScanTexts kFrenchScanTexts = {
    .Help =
        "Usage : ferlune-scan [OPTIONS] [CIBLE...]\n"
        "Liste les agents SNMP qui répondent à un GetRequest de sysDescr.\n"
        "\n"
        "Cibles (par défaut 255.255.255.255) :\n"
        "  a.b.c.d               une adresse IPv4, unicast ou broadcast\n"
        "  a.b.c.d/long          chaque adresse d'un bloc en unicast, un /16 au plus\n"
        "  ipv6                  une adresse IPv6 ; de lien local, avec son interface :\n"
        "                        fe80::1%eth0\n"
        "  ipv6/long             chaque adresse d'un bloc IPv6, un /112 au plus\n"
        "  ff02::1%IF            chaque nœud IPv6 du lien de l'interface IF\n"
        "  nom                   un nom d'hôte, chacune de ses adresses\n"
        "0.0.0.0, :: et les adresses multicast autres que ff02::1 sont refusées.\n"
        "\n"
        "Options :\n"
        "  -c, --community NOM   communauté à essayer, répétable (par défaut merlak)\n"
        "  -v, --snmp-version V  version SNMP des requêtes : 1 ou 2c (par défaut 1)\n"
        "      --v3              envoie aussi une sonde de découverte de moteur SNMPv3\n"
        "      --local           diffuse aussi par chaque interface locale, et envoie\n"
        "                        à ff02::1 par chacune\n"
        "  -4, -6                s'en tient à IPv4, ou à IPv6 (sans cible : ff02::1\n"
        "                        par chaque interface)\n"
        "  -d, --details         demande à chaque agent sysObjectID, sysUpTime,\n"
        "                        sysContact, sysName et sysLocation\n"
        "      --retries N       renvois aux cibles unicast restées muettes, de 0 à 10\n"
        "                        (par défaut 1)\n"
        "      --rate N          au plus N requêtes par seconde, de 1 à 100000\n"
        "                        (par défaut %s)\n"
        "      --wait MS         millisecondes d'écoute d'une diffusion, et au plus\n"
        "                        d'une requête unicast, de 0 à 60000 (par défaut 1000)\n"
        "  -f, --filter TEXTE    ne liste que les agents dont la description contient\n"
        "                        TEXTE (de a à z sans distinction de casse)\n"
        "      --crawl           puis demande à chaque agent qui a répondu ses voisins,\n"
        "                        ses routes et ses adresses, et interroge ceux trouvés\n"
        "      --scope BLOC      borne le parcours, répétable (par défaut 10.0.0.0/8,\n"
        "                        172.16.0.0/12, 192.168.0.0/16, fc00::/7, fe80::/10\n"
        "                        et les blocs des cibles)\n"
        "      --depth N         tours du parcours, de 1 à 16 (par défaut 4)\n"
        "      --crawl-sweep /N  balaie les réseaux d'un routeur jusqu'à un /N,\n"
        "                        de /20 à /32 (par défaut /24)\n"
        "      --format FORMAT   table, csv, json, dot ou sd, la découverte de services\n"
        "                        de Prometheus (par défaut table)\n"
        "      --output FICHIER  écrit la liste dans FICHIER, remplacé d'un bloc\n"
        "      --state FICHIER   garde l'inventaire dans FICHIER et n'affiche que les\n"
        "                        changements depuis l'exécution précédente\n"
        "      --watch S         refait la découverte toutes les S secondes, de 1 à\n"
        "                        86400, puis n'affiche que les changements\n"
        "      --gone-after N    avec --state ou --watch : un agent est parti après N\n"
        "                        absences de suite, de 1 à 100 (par défaut 2)\n"
        "      --dry-run         affiche les requêtes à envoyer, sans rien envoyer\n"
        "  -h, --help            affiche cette aide et quitte\n"
        "      --version         affiche la version et quitte\n"
        "\n"
        "Code de sortie : 0 si un agent a été listé, 1 si aucun, 2 en cas d'erreur\n"
        "d'utilisation, de réseau ou d'écriture, 130 après Ctrl-C, 143 après SIGTERM.\n",
    .UnknownOption = "option inconnue « %s »",
    .MissingValue = "l'option « %s » attend une valeur",
    .UnexpectedValue = "l'option « %s » ne prend pas de valeur",
    .InvalidArgument = "argument invalide « %s »",
    .NotANumberInRange = "%s : « %s » n'est pas un nombre entier de %s à %s",
    .NotAVersion = "%s : « %s » n'est pas une version SNMP (1 ou 2c)",
    .NotAFormat = "%s : « %s » n'est pas un format (table, csv, json, dot ou sd)",
    .NotABlock = "%s : « %s » n'est pas un bloc (a.b.c.d/long ou ipv6/long)",
    .NotASweepPrefix = "%s : « %s » n'est pas une longueur de préfixe de /%s à /32",
    .NeedsCrawl = "l'option « %s » ne sert qu'avec --crawl",
    .NeedsState = "l'option « %s » ne sert qu'avec --state ou --watch",
    .MalformedAddress = "adresse mal formée « %s »",
    .MalformedBlock = "bloc mal formé « %s »",
    .PrefixOutOfRange = "longueur de préfixe hors de 0 à %s dans « %s »",
    .BlockTooLarge = "le bloc « %s » dépasse un /%s (65 536 adresses)",
    .UnresolvableName = "nom d'hôte introuvable « %s » (%s)",
    .UnusableAddress =
        "la cible « %s » désigne %s, d'où aucun agent ne peut répondre "
        "(0.0.0.0 ou multicast 224.0.0.0/4)",
    .UnusableIpv6Address =
        "la cible « %s » désigne %s, d'où aucun agent ne peut répondre "
        "(:: ou multicast autre que ff02::1)",
    .LinkLocalNeedsZone =
        "l'adresse de lien local « %s » demande l'interface de son lien, comme fe80::1%eth0",
    .UnknownInterface = "aucune interface IPv6 « %s » pour « %s »",
    .FamilyExcluded = "la cible « %s » n'est pas en IPv%s, auquel %s se limite",
    .Progress = "%s envoyées, %s agents, %s s",
    .OutputFailed = "écriture impossible sur la sortie standard",
    .MacLookupFailed = "adresses MAC introuvables, le système a échoué (%s)",
    .VendorCaption = "Fabricant",
    .EnterpriseCaption = "Entreprise",
    .SendFailed = "envoi impossible à %s et aux cibles suivantes de même cause : %s",
    .RequestTooLong = "requête trop longue pour un datagramme UDP, vers %s et les suivantes",
    .NetworkFailed = "erreur réseau : %s",
    .StateInUse = "le fichier d'état « %s » sert déjà à une autre exécution de ferlune-scan",
    .StateUnreadable = "lecture impossible du fichier d'état « %s » : %s",
    .StateUnusable = "le fichier d'état « %s » est %s ; il est laissé tel quel",
    .StateEmpty = "vide",
    .StateNotJson = "illisible (pas du JSON)",
    .StateNotAState = "du JSON mais pas un inventaire de cette version",
    .FileNotWritten = "écriture impossible du fichier « %s » : %s",
};

// The English texts, field for field as the French ones. Texts such as fe80::1%eth0 and ff02::1%IF
// hold a percent sign that is not a mark, because FillIn matches only the two characters %s. A
// zone name beginning with s, as in fe80::1%s0, would be taken for a mark. The exit statuses at
// the end of Help are stated only by the text and must agree with the codes the program returns,
// where 2 is kUsageErrorExit.
const TScanTexts kEnglishScanTexts = {
    .Help =
        "Usage: ferlune-scan [OPTIONS] [TARGET...]\n"
        "Lists the SNMP agents that answer a GetRequest for sysDescr.\n"
        "\n"
        "Targets (default 255.255.255.255):\n"
        "  a.b.c.d               an IPv4 address, unicast or broadcast\n"
        "  a.b.c.d/len           every address of a block by unicast, a /16 at most\n"
        "  ipv6                  an IPv6 address; a link-local one with its interface:\n"
        "                        fe80::1%eth0\n"
        "  ipv6/len              every address of an IPv6 block, a /112 at most\n"
        "  ff02::1%IF            every IPv6 node of the link of interface IF\n"
        "  name                  a host name, each of its addresses\n"
        "0.0.0.0, :: and multicast addresses other than ff02::1 are refused.\n"
        "\n"
        "Options:\n"
        "  -c, --community NAME  community to try, repeatable (default merlak)\n"
        "  -v, --snmp-version V  SNMP version of the requests: 1 or 2c (default 1)\n"
        "      --v3              also send an SNMPv3 engine discovery probe\n"
        "      --local           also broadcast out of every local interface, and send\n"
        "                        to ff02::1 out of each\n"
        "  -4, -6                keep to IPv4, or to IPv6 (with no target: ff02::1 out\n"
        "                        of every interface)\n"
        "  -d, --details         ask each agent for sysObjectID, sysUpTime, sysContact,\n"
        "                        sysName and sysLocation\n"
        "      --retries N       resends to unicast targets that stay silent, 0 to 10\n"
        "                        (default 1)\n"
        "      --rate N          at most N requests per second, 1 to 100000\n"
        "                        (default %s)\n"
        "      --wait MS         milliseconds to listen for a broadcast's answers, and\n"
        "                        at most for a unicast one, 0 to 60000 (default 1000)\n"
        "  -f, --filter TEXT     list only the agents whose description contains TEXT\n"
        "                        (a to z match either case)\n"
        "      --crawl           then ask each agent that answered for its neighbours,\n"
        "                        routes and addresses, and ask those found in turn\n"
        "      --scope BLOCK     bound the crawl, repeatable (default 10.0.0.0/8,\n"
        "                        172.16.0.0/12, 192.168.0.0/16, fc00::/7, fe80::/10\n"
        "                        and the targets' blocks)\n"
        "      --depth N         rounds of the crawl, 1 to 16 (default 4)\n"
        "      --crawl-sweep /N  sweep a router's connected networks up to a /N,\n"
        "                        /20 to /32 (default /24)\n"
        "      --format FORMAT   table, csv, json, dot or sd, Prometheus's service\n"
        "                        discovery (default table)\n"
        "      --output FILE     write the listing to FILE, replaced in one step\n"
        "      --state FILE      keep the inventory in FILE and print only what changed\n"
        "                        since the run before\n"
        "      --watch S         scan again every S seconds, 1 to 86400, printing only\n"
        "                        what changed after the first round\n"
        "      --gone-after N    with --state or --watch: an agent is gone after N\n"
        "                        absences in a row, 1 to 100 (default 2)\n"
        "      --dry-run         print the requests that would be sent, send nothing\n"
        "  -h, --help            show this help and exit\n"
        "      --version         show the version and exit\n"
        "\n"
        "Exit status: 0 when an agent was listed, 1 when none was, 2 on a usage,\n"
        "network or output error, 130 after Ctrl-C, 143 after SIGTERM.\n",
    .UnknownOption = "unknown option \"%s\"",
    .MissingValue = "option \"%s\" needs a value",
    .UnexpectedValue = "option \"%s\" takes no value",
    .InvalidArgument = "invalid argument \"%s\"",
    .NotANumberInRange = "%s: \"%s\" is not a whole number from %s to %s",
    .NotAVersion = "%s: \"%s\" is not an SNMP version (1 or 2c)",
    .NotAFormat = "%s: \"%s\" is not a format (table, csv, json, dot or sd)",
    .NotABlock = "%s: \"%s\" is not a block (a.b.c.d/len or ipv6/len)",
    .NotASweepPrefix = "%s: \"%s\" is not a prefix length from /%s to /32",
    .NeedsCrawl = "option \"%s\" is only of use with --crawl",
    .NeedsState = "option \"%s\" is only of use with --state or --watch",
    .MalformedAddress = "malformed address \"%s\"",
    .MalformedBlock = "malformed block \"%s\"",
    .PrefixOutOfRange = "prefix length outside 0 to %s in \"%s\"",
    .BlockTooLarge = "block \"%s\" is larger than a /%s (65,536 addresses)",
    .UnresolvableName = "cannot resolve host name \"%s\" (%s)",
    .UnusableAddress =
        "target \"%s\" stands for %s, from which no agent can answer "
        "(0.0.0.0 or multicast 224.0.0.0/4)",
    .UnusableIpv6Address =
        "target \"%s\" stands for %s, from which no agent can answer "
        "(:: or multicast other than ff02::1)",
    .LinkLocalNeedsZone =
        "link-local address \"%s\" needs the interface of its link, as in fe80::1%eth0",
    .UnknownInterface = "no IPv6 interface \"%s\" for \"%s\"",
    .FamilyExcluded = "target \"%s\" is not IPv%s, which %s keeps to",
    .Progress = "%s sent, %s agents, %s s",
    .OutputFailed = "cannot write to standard output",
    .MacLookupFailed = "no MAC addresses, the system failed (%s)",
    .VendorCaption = "Vendor",
    .EnterpriseCaption = "Enterprise",
    .SendFailed = "cannot send to %s, nor to later targets for the same cause: %s",
    .RequestTooLong = "request too long for a UDP datagram, to %s and the later targets",
    .NetworkFailed = "network error: %s",
    .StateInUse = "state file \"%s\" is in use by another run of ferlune-scan",
    .StateUnreadable = "cannot read state file \"%s\": %s",
    .StateUnusable = "state file \"%s\" is %s; it is left as it is",
    .StateEmpty = "empty",
    .StateNotJson = "unreadable (not JSON)",
    .StateNotAState = "JSON but no inventory of this version",
    .FileNotWritten = "cannot write file \"%s\": %s",
};

// Replaces each %s of text, from the left, with the next value. After a value is appended, the
// search resumes on what follows the mark, so a value that itself holds %s is never expanded.
// Example: "%s sent, %s agents, %s s" with {"12", "3", "1"} gives "12 sent, 3 agents, 1 s".
std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values) {
    // Only these two characters form a mark, and there is no escape for a literal %s in a text.
    constexpr std::string_view kMark = "%s";
    std::string result;
    // Values are consumed in order. The loop ends at the last mark or the last value, whichever
    // comes first, so extra values are ignored.
    auto value = values.begin();
    // find starts from 0 each time, because the consumed prefix has already been removed from
    // text.
    for (std::size_t mark = text.find(kMark);
         mark != std::string_view::npos && value != values.end(); mark = text.find(kMark)) {
        // With mark 0, as in a text that starts with %s, nothing precedes the value.
        result.append(text.substr(0, mark)).append(*value++);
        // Drops the copied part and the mark itself: once "from %s" is consumed from "from %s to
        // %s", the view starts at " to %s".
        text.remove_prefix(mark + kMark.size());
    }
    // The rest after the last substitution, including any unfilled marks, is kept verbatim, and a
    // text with no marks comes back unchanged.
    return result.append(text);
}
