<?xml version="1.0" encoding="UTF-8"?>
<!-- The parts that the index and image pages share: the head, the gallery's menu, the page
     navigation and a picture's title. index.xsl and image.xsl include this file. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">

  <!-- Viewport, title and the gallery's CSS file; without one, a small grid of its own. -->
  <xsl:template name="seitenkopf">
    <xsl:param name="titel"/>
    <meta name="viewport" content="width=device-width, initial-scale=1"/>
    <title><xsl:value-of select="$titel"/></title>
    <xsl:choose>
      <xsl:when test="string(/orvena/gallery/css)">
        <link rel="stylesheet" href="{/orvena/gallery/css}"/>
      </xsl:when>
      <xsl:otherwise>
        <style>
          body { font-family: system-ui, sans-serif; margin: 0 auto; max-width: 75rem; padding: 1rem; }
          .raster { display: grid; grid-template-columns: repeat(auto-fill, minmax(9rem, 1fr)); gap: 1rem; list-style: none; padding: 0; }
          img { max-width: 100%; height: auto; }
        </style>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The gallery's title and its menu: the start page, then every entry at its level, the
       entry of this page marked. -->
  <xsl:template name="galeriekopf">
    <header class="galerie">
      <h1><xsl:value-of select="/orvena/gallery/title"/></h1>
      <xsl:if test="/orvena/menu/home or /orvena/menu/item">
        <nav class="menue" aria-label="Galerie">
          <ul>
            <xsl:if test="/orvena/menu/home">
              <li class="start"><a href="{/orvena/menu/home/source}">Startseite</a></li>
            </xsl:if>
            <xsl:for-each select="/orvena/menu/item">
              <li class="ebene-{level}">
                <a href="{source}">
                  <xsl:if test="active = '1'">
                    <xsl:attribute name="aria-current">page</xsl:attribute>
                  </xsl:if>
                  <xsl:value-of select="title"/>
                </a>
              </li>
            </xsl:for-each>
          </ul>
        </nav>
      </xsl:if>
    </header>
  </xsl:template>

  <!-- First, previous, next and last page of the index; nothing on a single page. -->
  <xsl:template name="seitenwahl">
    <xsl:variable name="seite" select="/orvena/page"/>
    <xsl:if test="$seite and $seite/pages &gt; 1">
      <nav class="seiten" aria-label="Seiten">
        <xsl:if test="$seite/first"><a href="{$seite/first}" rel="first">«</a></xsl:if>
        <xsl:if test="$seite/prior"><a href="{$seite/prior}" rel="prev">‹ zurück</a></xsl:if>
        <span>Seite <xsl:value-of select="$seite/page"/> von <xsl:value-of select="$seite/pages"/></span>
        <xsl:if test="$seite/next"><a href="{$seite/next}" rel="next">weiter ›</a></xsl:if>
        <xsl:if test="$seite/last"><a href="{$seite/last}" rel="last">»</a></xsl:if>
      </nav>
    </xsl:if>
  </xsl:template>

  <!-- A picture's title: its export caption, else its caption. -->
  <xsl:template name="bildtitel">
    <xsl:param name="daten"/>
    <xsl:choose>
      <xsl:when test="normalize-space($daten/captionexport)"><xsl:value-of select="$daten/captionexport"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="$daten/caption"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

</xsl:stylesheet>
