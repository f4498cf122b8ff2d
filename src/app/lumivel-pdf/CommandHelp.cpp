// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/lumivel-pdf/CommandHelp.h"

// Holds the command's French texts as two constant strings, a short usage line and the full help
// page. The header must stay included above them: its extern declarations give these const
// pointers external linkage, which namespace-scope constants otherwise lack. The usage line spells
// É as its two UTF-8 bytes, and the S after them ends the hex escape because it is no hex digit; a
// letter from A to F there would be read into it. The help page is a raw string, so its line
// breaks and blanks are printed as typed, and its quality of 80 is plain text to keep equal to
// kExportQuality. It ends with a newline, the usage line does not.
const char* const kUsageLine =
    "Usage : lumivel-pdf IMAGE SORTIE.pdf | lumivel-pdf [--list] [--quality N] "
    "[--turn DEGR\xC3\x89S] IMAGE... SORTIE.pdf | lumivel-pdf --folder DOSSIER [--quality N]";

// Options are listed one per line, indented by two blanks and starting with "--".
const char* const kHelpText = R"(Usage : lumivel-pdf IMAGE SORTIE.pdf
        lumivel-pdf [--list] [--quality N] [--turn DEGRÉS] IMAGE... SORTIE.pdf
        lumivel-pdf --folder DOSSIER [--quality N]
        lumivel-pdf --help | --version

Fait les documents PDF des fenêtres de Lumivel, sans en ouvrir aucune.

  IMAGE SORTIE.pdf      écrit IMAGE en un PDF d'une page, SORTIE.pdf, comme le
                        bouton Enregistrer de la fenêtre principale (JPEG de
                        qualité 80, sans réglage)
  IMAGE... SORTIE.pdf   écrit les pages des images, dans l'ordre donné, en un
                        seul PDF, SORTIE.pdf (qui doit finir par .pdf) : toutes
                        les pages d'un TIFF de plusieurs pages, dans leur ordre ;
                        c'est la forme prise dès qu'il y a deux images ou une
                        option
  --list                prend une seule image comme une liste (toutes les pages
                        d'un TIFF)
  --turn DEGRÉS         tourne les pages de l'image qui suit de 90, 180 ou 270
                        degrés dans le sens des aiguilles d'une montre (-90,
                        -180 ou -270 : dans l'autre sens)
  --                    fin des options : chaque nom qui suit est un fichier,
                        même s'il commence par --
  --folder DOSSIER      écrit les images de DOSSIER en un seul PDF,
                        DOSSIER/<nom du dossier>.pdf, une page par image (toutes
                        celles d'un TIFF), dans l'ordre de la conversion par lots
  --quality N           qualité JPEG des pages de --folder et d'une liste, un
                        entier de 0 à 100 (80 par défaut)
  --keep-jpeg           place chaque fichier JPEG tel quel, sans le réencoder
                        (une orientation EXIF ou --turn est suivie sans toucher à
                        l'image) ; les autres images sont encodées à la qualité,
                        et une ligne dit combien
  --help                affiche cette aide et quitte
  --version             affiche la version et quitte

Images lues : BMP, EMF, WMF, GIF, JPEG, Photo CD, PCX, PNG, Photoshop,
Paint Shop Pro, Targa et TIFF.

Codes de sortie :
  0   réussite (une image lue en partie donne sa page et une ligne
      d'avertissement)
  1   échec de l'export : image illisible, dossier introuvable ou sans image,
      fichier impossible à écrire ; une ligne en français nomme le fichier
  2   arguments incorrects : qualité hors de 0 à 100, rotation invalide,
      sortie d'une liste qui ne finit pas par .pdf
)";
