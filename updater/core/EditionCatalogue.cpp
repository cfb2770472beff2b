#include "EditionCatalogue.h"

using namespace Qt::StringLiterals;

namespace catalogue {

QList<Module> dealerModules(const QString& brand, const QString& code)
{
    return {
        {u"GUNCEL"_s + brand, u"Aktif Güncelleme Modülü"_s, QString()},
        {brand + u"MIRDUSE"_s, u"Veritabanı Güncelleme Modülü"_s, u"TfPelvuMirduse"_s},
        {u"MORDELAN"_s, u"Karvexa Satış Modülü"_s, u"TFormBayi"_s},
        {u"TULPEMIR"_s, u"Karvexa Servis Modülü"_s, u"TAnaForm"_s},
        {u"FUNDEL"_s, u"Bakım Destek Modülü"_s, u"TBakimForm"_s},
        {u"NUBDA"_s, u"Liste Raporlar Modülü"_s, u"TFormListe"_s},
        {u"BOSTRAK"_s, u"Çevirmeli Bağlantı Modülü"_s, u"TfrmTest"_s},
        {u"MUHAJEV"_s, u"Genel Muhasebe Modülü"_s, u"TFormAna"_s},
        {u"PAKTU"_s, u"Kullanıcı Hakları Modülü"_s, u"TFormKullaniciHak"_s},
        {u"RIMSEL"_s, u"PDKS Modülü"_s, u"TFormPDKSCihazOkuYaz"_s},
        {u"FIRMJEV"_s + code, u"Firma Kurma Modülü"_s, u"TFormBakimFirm"_s},
        {u"DEVIR"_s + brand, u"Devir İşlemleri Modülü"_s, u"TFormDonemDevir"_s},
    };
}

const QList<Entry>& entries()
{
    static const QList<Entry> all = {
        {u"VELKA"_s, EntryKind::FixedSqlServer, u"Karvexa.ini"_s, dealerModules(u"VELKA"_s, u"VJ"_s),
         u"FIRMAVELKA"_s, u"KARVEXA"_s, u"FIRMAVELKA"_s, u"UZAKKARVEXA"_s, u"/Karvexa/Velka/Bayi/"_s, QString()},
        {u"GURMEL"_s, EntryKind::Empty, {}, {}, {}, {}, {}, {}, {}, {}},
    };
    return all;
}

} // namespace catalogue
