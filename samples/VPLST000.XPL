<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<!DOCTYPE Playlist>
<!-- Vantrel sample disc: the advanced content playlist.
     Hand-written for the sample disc; one feature in two EVO files,
     a trailer, a bonus programme, and three episodes in three EVO files
     with English and German tracks. -->
<Playlist xmlns="http://www.dvdforum.org/2005/HDDVDVideo/Playlist"
          xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
          majorVersion="1" minorVersion="0"
          description="Vantrel sample disc"
          displayName="Vantrel Sample Disc">
  <Configuration>
    <StreamingBuffer size="0"/>
    <Aperture width="1920" height="1080"/>
    <MainVideoDefaultColor color="108080"/>
  </Configuration>
  <MediaAttributeList>
    <!-- Video -->
    <VideoAttributeItem index="1" codec="VC-1"
                        sampleAspectRatio="16:9"
                        horizontalResolution="1920" verticalResolution="1080"
                        encodedFrameRate="24" sourceFrameRate="24"/>
    <!-- Audio: the four tracks of the feature -->
    <AudioAttributeItem index="1" codec="DD+" sampleFrequency="48" sampleDepth="16"
                        channels="6" bitrate="1536"/>
    <AudioAttributeItem index="2" codec="DTS" sampleFrequency="48" sampleDepth="24"
                        channels="6" bitrate="1509"/>
    <AudioAttributeItem index="3" codec="LPCM" sampleFrequency="48" sampleDepth="16"
                        channels="2"/>
    <AudioAttributeItem index="4" codec="DD" sampleFrequency="48" channels="2"
                        bitrate="192"/>
    <!-- Audio of the episodes -->
    <AudioAttributeItem index="5" codec="DD+" sampleFrequency="48" sampleDepth="16"
                        channels="6" bitrate="384"/>
    <AudioAttributeItem index="6" codec="DD" sampleFrequency="48" channels="2"
                        bitrate="192"/>
    <AudioAttributeItem index="7" codec="DTS" sampleFrequency="48" sampleDepth="24"
                        channels="6" bitrate="768"/>
    <AudioAttributeItem index="8" codec="MLP" sampleFrequency="48" sampleDepth="16"
                        channels="6"/>
    <!-- Subpictures: standard and high definition run-length coding -->
    <SubpictureAttributeItem index="1" codec="2bitRLC"/>
    <SubpictureAttributeItem index="2" codec="8bitRLC"/>
  </MediaAttributeList>
  <TitleSet timeBase="60Hz" defaultLanguage="en" defaultAudioLanguage="en">
    <FirstPlayTitle titleDuration="00:00:02:00">
      <PrimaryAudioVideoClip titleTimeBegin="00:00:00:00" titleTimeEnd="00:00:02:00"
                             src="file:///dvddisc/HVDVD_TS/LOGO_1.MAP"
                             dataSource="Disc">
        <Video track="1" mediaAttr="1"/>
      </PrimaryAudioVideoClip>
    </FirstPlayTitle>
    <Title id="Trailer" titleNumber="1" type="Original"
           titleDuration="00:02:15:00" displayName="Theatrical Trailer"
           onEnd="Feature">
      <PrimaryAudioVideoClip titleTimeBegin="00:00:00:00" titleTimeEnd="00:02:15:00"
                             src="file:///dvddisc/HVDVD_TS/TRAILER_1.MAP"
                             dataSource="Disc">
        <Video track="1" mediaAttr="1"/>
        <Audio track="1" streamNumber="1" mediaAttr="4" langcode="en:00"
               description="English"/>
      </PrimaryAudioVideoClip>
    </Title>
    <!-- The feature: two EVO files played as one title -->
    <Title id="Feature" titleNumber="2" type="Original"
           titleDuration="01:52:30:00" displayName="Feature Presentation"
           onEnd="Menu">
      <PrimaryAudioVideoClip titleTimeBegin="00:00:00:00" titleTimeEnd="00:58:00:00"
                             src="file:///dvddisc/HVDVD_TS/FEATURE_1.MAP"
                             dataSource="Disc">
        <Video track="1" mediaAttr="1" angleNumber="1" description="Main"/>
        <Video track="2" mediaAttr="1" angleNumber="2" description="Angle"/>
        <Audio track="1" streamNumber="1" mediaAttr="1" langcode="en:00"
               description="English"/>
        <Audio track="2" streamNumber="2" mediaAttr="2" langcode="en:00"
               description="English"/>
        <Audio track="3" streamNumber="3" mediaAttr="3" langcode="en:00"
               description="Score"/>
        <Audio track="4" streamNumber="4" mediaAttr="4" langcode="en:01"
               description="Commentary"/>
        <Subtitle track="1" streamNumber="1" mediaAttr="1" langcode="en:00"
                  description="English"/>
        <Subtitle track="2" streamNumber="2" mediaAttr="2" langcode="en:01"
                  description="EnglishSDH"/>
      </PrimaryAudioVideoClip>
      <PrimaryAudioVideoClip titleTimeBegin="00:58:00:00" titleTimeEnd="01:52:30:00"
                             src="file:///dvddisc/HVDVD_TS/FEATURE_2.MAP"
                             dataSource="Disc">
        <Video track="1" mediaAttr="1" angleNumber="1" description="Main"/>
        <Audio track="1" streamNumber="1" mediaAttr="1" langcode="en:00"
               description="English"/>
        <Audio track="2" streamNumber="2" mediaAttr="2" langcode="en:00"
               description="English"/>
        <Audio track="3" streamNumber="3" mediaAttr="3" langcode="en:00"
               description="Score"/>
        <Audio track="4" streamNumber="4" mediaAttr="4" langcode="en:01"
               description="Commentary"/>
        <Subtitle track="1" streamNumber="1" mediaAttr="1" langcode="en:00"
                  description="English"/>
        <Subtitle track="2" streamNumber="2" mediaAttr="2" langcode="en:01"
                  description="EnglishSDH"/>
      </PrimaryAudioVideoClip>
      <ChapterList>
        <Chapter titleTimeBegin="00:00:00:00" displayName="Opening"/>
        <Chapter titleTimeBegin="00:05:00:00" displayName="Scene 2"/>
        <Chapter titleTimeBegin="00:21:40:12" displayName="The Harbour"/>
        <Chapter titleTimeBegin="00:58:00:00" displayName="Night Crossing"/>
        <Chapter titleTimeBegin="01:31:05:00" displayName="Landfall"/>
        <Chapter titleTimeBegin="01:47:10:00" displayName="End Credits"/>
      </ChapterList>
    </Title>
    <Title id="Bonus" titleNumber="3" type="Original"
           titleDuration="00:24:10:00" displayName="Behind the Scenes">
      <PrimaryAudioVideoClip titleTimeBegin="00:00:00:00" titleTimeEnd="00:24:10:00"
                             src="file:///dvddisc/HVDVD_TS/FEATURE_10.MAP"
                             dataSource="Disc">
        <Video track="1" mediaAttr="1"/>
        <Audio track="1" streamNumber="1" mediaAttr="4" langcode="en:00"
               description="English"/>
        <Subtitle track="1" streamNumber="1" mediaAttr="1" langcode="en:00"
                  description="English"/>
      </PrimaryAudioVideoClip>
      <ChapterList>
        <Chapter titleTimeBegin="00:00:00:00" displayName="Introduction"/>
        <Chapter titleTimeBegin="00:12:30:00" displayName="On Location"/>
      </ChapterList>
    </Title>
    <!-- Three episodes played as one title, each from its own EVO file -->
    <Title id="Episodes" titleNumber="4" type="Original"
           titleDuration="00:00:07:30" displayName="Episodes 1-3">
      <PrimaryAudioVideoClip titleTimeBegin="00:00:00:00" titleTimeEnd="00:00:03:00"
                             src="file:///dvddisc/HVDVD_TS/EPISODE_1.MAP"
                             dataSource="Disc">
        <Video track="1" mediaAttr="1"/>
        <Audio track="1" streamNumber="1" mediaAttr="5" langcode="en:00"
               description="English"/>
        <Audio track="2" streamNumber="2" mediaAttr="6" langcode="de:00"
               description="Deutsch"/>
        <Audio track="3" streamNumber="3" mediaAttr="7" langcode="en:00"
               description="English"/>
        <Audio track="4" streamNumber="4" mediaAttr="3" langcode="de:00"
               description="Deutsch"/>
        <Audio track="5" streamNumber="5" mediaAttr="8" langcode="en:01"
               description="Commentary"/>
        <Subtitle track="1" streamNumber="1" mediaAttr="1" langcode="en:00"
                  description="English"/>
        <Subtitle track="2" streamNumber="2" mediaAttr="1" langcode="de:00"
                  description="Deutsch"/>
      </PrimaryAudioVideoClip>
      <PrimaryAudioVideoClip titleTimeBegin="00:00:03:00" titleTimeEnd="00:00:05:00"
                             src="file:///dvddisc/HVDVD_TS/EPISODE_2.MAP"
                             dataSource="Disc">
        <Video track="1" mediaAttr="1"/>
        <Audio track="1" streamNumber="1" mediaAttr="5" langcode="en:00"
               description="English"/>
        <Audio track="2" streamNumber="2" mediaAttr="6" langcode="de:00"
               description="Deutsch"/>
        <Audio track="3" streamNumber="3" mediaAttr="7" langcode="en:00"
               description="English"/>
        <Audio track="4" streamNumber="4" mediaAttr="3" langcode="de:00"
               description="Deutsch"/>
        <Audio track="5" streamNumber="5" mediaAttr="8" langcode="en:01"
               description="Commentary"/>
        <Subtitle track="1" streamNumber="1" mediaAttr="1" langcode="en:00"
                  description="English"/>
        <Subtitle track="2" streamNumber="2" mediaAttr="1" langcode="de:00"
                  description="Deutsch"/>
      </PrimaryAudioVideoClip>
      <PrimaryAudioVideoClip titleTimeBegin="00:00:05:00" titleTimeEnd="00:00:07:30"
                             src="file:///dvddisc/HVDVD_TS/EPISODE_3.MAP"
                             dataSource="Disc">
        <Video track="1" mediaAttr="1"/>
        <Audio track="1" streamNumber="1" mediaAttr="5" langcode="en:00"
               description="English"/>
        <Audio track="2" streamNumber="2" mediaAttr="6" langcode="de:00"
               description="Deutsch"/>
        <Audio track="3" streamNumber="3" mediaAttr="7" langcode="en:00"
               description="English"/>
        <Audio track="4" streamNumber="4" mediaAttr="3" langcode="de:00"
               description="Deutsch"/>
        <Audio track="5" streamNumber="5" mediaAttr="8" langcode="en:01"
               description="Commentary"/>
        <Subtitle track="1" streamNumber="1" mediaAttr="1" langcode="en:00"
                  description="English"/>
        <Subtitle track="2" streamNumber="2" mediaAttr="1" langcode="de:00"
                  description="Deutsch"/>
      </PrimaryAudioVideoClip>
      <ChapterList>
        <Chapter titleTimeBegin="00:00:00:00" displayName="Cold Open"/>
        <Chapter titleTimeBegin="00:00:01:30" displayName="Arrival"/>
        <Chapter titleTimeBegin="00:00:02:07" displayName="The Letter"/>
        <Chapter titleTimeBegin="00:00:03:00" displayName="Part Two"/>
        <Chapter titleTimeBegin="00:00:04:45" displayName="Q&amp;A &lt;Live&gt;"/>
        <Chapter titleTimeBegin="00:00:06:06" displayName="Straße nach Süden"/>
      </ChapterList>
    </Title>
  </TitleSet>
</Playlist>
